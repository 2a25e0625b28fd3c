/*
 * Feeds a unit impulse through a prepared processor block by block, recording both output
 * channels. Meanwhile it sums energy over windows of kLevelWindowSeconds and tracks the loudest
 * window. The render stops once windows have stayed at or below loudest · 10^(-kTailFloorDb/10)
 * for kQuietHoldSeconds, or at kMaxImpulseSeconds. The quiet stretch is then trimmed off.
 */
#include "ImpulseResponse.h"

#include <cmath>

namespace decayreport
{
namespace
{
// Length of the stretches whose energies are compared.
constexpr double kLevelWindowSeconds = 0.01;
} // namespace

ImpulseResponse renderImpulseResponse (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    const auto maxLength = (size_t) std::ceil (kMaxImpulseSeconds * sampleRate);
    const auto window = (size_t) std::max (1.0, std::round (kLevelWindowSeconds * sampleRate));
    const auto hold = (size_t) std::ceil (kQuietHoldSeconds * sampleRate);
    // For 80 dB this is 1e-8, compared against window energy sums.
    const double floorRatio = std::pow (10.0, -kTailFloorDb / 10.0);

    std::vector<float> channels[2];
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double windowEnergy = 0.0, loudestWindow = 0.0;
    size_t inWindow = 0, quiet = 0, loudEnd = 0;
    bool reachedFloor = false;

    for (size_t pos = 0; pos < maxLength && ! reachedFloor; pos += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, maxLength - pos);
        block.setSize (2, n, false, false, true);
        block.clear();
        // The impulse occupies only the first sample of the first block.
        if (pos == 0)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, 0, 1.0f);
        processor.processBlock (block, midi);

        for (int i = 0; i < n && ! reachedFloor; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float y = block.getSample (c, i);
                channels[c].push_back (y);
                windowEnergy += (double) y * y;
            }
            // Energy is judged only per complete window; samples in a trailing partial window are
            // recorded but not judged.
            if (++inWindow < window)
                continue;
            loudestWindow = std::max (loudestWindow, windowEnergy);
            // Quiet windows add to the count, and any louder window resets it and moves loudEnd to
            // the current length. Example at 48000 Hz: windows of 480 samples and a hold of 216000
            // samples, so 450 quiet windows in a row are needed.
            quiet = loudestWindow > 0.0 && windowEnergy <= loudestWindow * floorRatio ? quiet + window : 0;
            if (quiet == 0)
                loudEnd = channels[0].size();
            reachedFloor = quiet >= hold;
            windowEnergy = 0.0;
            inWindow = 0;
        }
    }

    // The quiet stretch that ended the render is left out.
    if (reachedFloor)
        for (auto& channel : channels)
            channel.resize (loudEnd);

    ImpulseResponse ir;
    ir.sampleRate = sampleRate;
    ir.reachedFloor = reachedFloor;
    ir.samples.setSize (2, (int) channels[0].size());
    for (int c = 0; c < 2; ++c)
        ir.samples.copyFrom (c, 0, channels[c].data(), (int) channels[c].size());
    return ir;
}
} // namespace decayreport
