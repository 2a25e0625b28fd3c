/*
 * Drives a HalcyraProcessor through the harness and checks its whole output path against
 * standalone parts. It covers the dry signal through each side's output shelf, solo, mono input,
 * output levels, DC, the dry delay, meters, empty blocks, crossfade counting, non-finite input and
 * odd preparation. Most tests use the AudioPath fixture, prepared at 48 kHz in 256-sample blocks
 * with both output levels at 0 dB. Its expected output is the input run through a separate
 * OutputShelf per side. Tests that change channel count or engine call prepare again before
 * rendering.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace harness;

namespace
{
constexpr double kRate = 48000.0;

// Seeded, so the default seed gives the same buffer in every test and another seed gives an
// independent signal, as the mono test needs for its ignored channel.
juce::AudioBuffer<float> noise (int samples, uint32_t seed = 12345)
{
    juce::AudioBuffer<float> b (2, samples);
    juce::Random r ((juce::int64) seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);
    return b;
}

// A processor at 48 kHz with unity output levels, so outputs compare directly with inputs.
struct AudioPath : ::testing::Test
{
    HalcyraProcessor p;
    void SetUp() override
    {
        setParam (p, "outLevL", 0.0f);
        setParam (p, "outLevR", 0.0f);
        prepare (p, kRate, 256);
    }
};

// The output shelf part (tested against the analogue shelf on its own) applied to a channel.
std::vector<float> throughShelf (OutputShelf shelf, const juce::AudioBuffer<float>& in, int channel)
{
    // The shelf is taken by value, so each call filters from that shelf's starting state and
    // leaves the caller's object untouched.
    std::vector<float> out (in.getReadPointer (channel), in.getReadPointer (channel) + in.getNumSamples());
    shelf.process (out.data(), (int) out.size());
    return out;
}

// inRightChannel is 1 for stereo input and 0 for mono input, where channel 0 must feed the right
// shelf as well.
void expectDryThroughShelf (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int inRightChannel)
{
    const auto left = throughShelf (OutputShelf::left (kRate), in, 0);
    const auto right = throughShelf (OutputShelf::right (kRate), in, inRightChannel);
    for (int i = 0; i < in.getNumSamples(); ++i)
    {
        // ASSERT returns from this helper at the first mismatching sample, so a failure reports
        // one index rather than thousands.
        ASSERT_NEAR (out.getSample (0, i), left[(size_t) i], 2e-5) << i;
        ASSERT_NEAR (out.getSample (1, i), right[(size_t) i], 2e-5) << i;
    }
}
} // namespace

TEST_F (AudioPath, MixZeroWithoutSoloIsTheDryInputThroughTheShelf)
{
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 0.0f);
    // 4096 samples in 256-sample blocks give 16 blocks, so filter state carried across block
    // boundaries is checked too.
    const auto in = noise (4096);
    expectDryThroughShelf (in, render (p, in, 256), 1);
}

TEST_F (AudioPath, SoloRemovesTheDrySignalAtAnyMix)
{
    setParam (p, "solo", 1.0f);
    for (float mix : { 0.0f, 50.0f, 100.0f })
    {
        setParam (p, "mix", mix);
        setParam (p, "lev", -24.0f); // keeps the wet part small; the dry part would be full scale
        const auto out = render (p, noise (2048), 512);
        // Noise peaks near 1 and the shelf is unity at high frequencies, so any full-scale dry
        // part would exceed 0.5.
        EXPECT_LT (out.getMagnitude (0, 0, 2048), 0.5f) << mix;
    }
}

TEST_F (AudioPath, MonoInputFeedsBothSidesFromChannelZero)
{
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 0.0f);
    prepare (p, kRate, 256, 1);
    auto in = noise (2048);
    auto garbage = noise (2048, 999);
    in.copyFrom (1, 0, garbage, 1, 0, 2048); // channel 1 must be ignored
    // Channel 0 is the reference for both sides, so any leak from the garbage in channel 1 shows
    // as a mismatch.
    expectDryThroughShelf (in, render (p, in, 256), 0);
}

TEST_F (AudioPath, OutputLevels)
{
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 0.0f);
    setParam (p, "outLevR", -59.5f);
    setParam (p, "outLevL", -6.0f);
    const auto in = noise (2048);
    const auto out = render (p, in, 256);
    // The check is for exactly zero, so -59.5 dB silences the side rather than merely attenuating
    // it.
    EXPECT_EQ (out.getMagnitude (1, 0, 2048), 0.0f);

    const auto left = throughShelf (OutputShelf::left (kRate), in, 0);
    // 10^(-6/20) ≈ 0.5012, applied after the left shelf.
    const double gain = std::pow (10.0, -6.0 / 20.0);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (out.getSample (0, i), gain * left[(size_t) i], 2e-5) << i;
}

TEST_F (AudioPath, DcIsReducedByTheShelfDifferentlyPerSide)
{
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 0.0f);
    // Two seconds of constant 0.5 let the shelf settle; only the last sample is checked.
    juce::AudioBuffer<float> dc (2, (int) kRate * 2);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (dc.getWritePointer (c), 0.5f, dc.getNumSamples());
    const auto out = render (p, dc, 1024);
    const int last = dc.getNumSamples() - 1;
    // DC gain of the bilinear shelf is tan(pi fz / fs) / tan(pi fp / fs), about fz / fp.
    EXPECT_NEAR (out.getSample (0, last), 0.5 * 1.424 / 4.998, 1e-3);
    EXPECT_NEAR (out.getSample (1, last), 0.5 * 1.498 / 6.515, 1e-3);
    // 1.424 / 4.998 ≈ 0.2849, which is -10.9 dB; 1.498 / 6.515 ≈ 0.2299, which is -12.8 dB.
    EXPECT_NEAR (20 * std::log10 (out.getSample (0, last) / 0.5), -10.9, 0.05);
    EXPECT_NEAR (20 * std::log10 (out.getSample (1, last) / 0.5), -12.8, 0.05);
}

TEST_F (AudioPath, DryDelayOnlyWithTheEffectsEngine)
{
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 0.0f);
    setParam (p, "fxInd", 100.0f);
    const auto in = impulse (12000, 1000);

    // A strict comparison keeps the earliest index when magnitudes tie.
    auto peakIndex = [] (const juce::AudioBuffer<float>& b) {
        int best = 0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, best)))
                best = i;
        return best;
    };

    EXPECT_EQ (peakIndex (render (p, in, 256)), 1000); // reverb engine: undelayed

    p.engineOverride = 2;
    prepare (p, kRate, 256);
    // The processor is prepared again after the override, before rendering with the effects
    // engine.
    EXPECT_EQ (peakIndex (render (p, in, 256)), 1000 + 4800); // 100 ms at 48 kHz
}

TEST_F (AudioPath, MetersFollowPeaksAndFallAtElevenPointEightDbPerSecond)
{
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 0.0f);
    auto in = silence (256);
    in.setSample (0, 10, 1.0f);
    in.setSample (1, 10, 1.0f);
    render (p, in, 256);
    // One 1.0 sample at index 10 on both channels.
    EXPECT_NEAR (p.outputMeters.levelDb (0), 0.0f, 0.01f); // the shelf is unity at high frequencies

    // 480-sample blocks, 100 of them, make exactly 48000 samples.
    render (p, silence ((int) kRate), 480); // exactly one second in whole blocks
    EXPECT_NEAR (p.outputMeters.levelDb (0), -11.8f, 0.02f);
    // Another 20 s would fall about 236 dB more, so the reading must sit at its -100 dB floor.
    render (p, silence ((int) kRate * 20), 4800);
    EXPECT_EQ (p.outputMeters.levelDb (0), -100.0f);

    auto loud = silence (256);
    loud.setSample (0, 3, 1.0e6f);
    setParam (p, "outLevL", 12.0f);
    render (p, loud, 256);
    // 1e6 is 120 dB, plus 12 dB of output level gives 132 dB, yet the reading is exactly 24, so
    // the meter tops out there.
    EXPECT_EQ (p.outputMeters.levelDb (0), 24.0f);
}

TEST_F (AudioPath, EmptyBlockChangesNothing)
{
    render (p, impulse (256, 0), 256);
    const float meter = p.outputMeters.levelDb (0);
    const int count = p.crossfade.samplesSinceEnd();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // A zero-sample block must neither decay the meter nor advance the crossfade count.
    p.processBlock (empty, midi);
    EXPECT_EQ (p.outputMeters.levelDb (0), meter);
    EXPECT_EQ (p.crossfade.samplesSinceEnd(), count);
}

TEST_F (AudioPath, CrossfadeRunsThreeHundredMillisecondsThenCountsPerBlock)
{
    p.crossfade.start (1.0f, false);
    juce::AudioBuffer<float> one (2, 1);
    juce::MidiBuffer midi;
    int samples = 0;
    // The 20000-sample limit stops a fade that never ends from looping forever.
    while (p.crossfade.isRunning() && samples < 20000)
    {
        one.clear();
        p.processBlock (one, midi);
        ++samples;
    }
    // 0.3 s × 48000 = 14400 one-sample blocks.
    EXPECT_NEAR (samples, 14400, 1);
    EXPECT_EQ (p.crossfade.samplesSinceEnd(), 1); // restarted from 0, then the ending block counted
    render (p, silence (1000), 100);
    // 1000 samples in 100-sample blocks add 1000 to the count.
    EXPECT_EQ (p.crossfade.samplesSinceEnd(), 1001);
}

TEST_F (AudioPath, NonFiniteInputIsTreatedAsSilence)
{
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 50.0f);
    auto in = noise (4096);
    auto clean = in;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (int k = 0; k < 3; ++k)
    {
        // NaN at channel 0 index 100, +inf at channel 1 index 137, -inf at channel 0 index 174;
        // clean has zeros at the same places.
        in.setSample (k % 2, 100 + k * 37, bad[k]);
        clean.setSample (k % 2, 100 + k * 37, 0.0f);
    }
    const auto out = render (p, in, 256);
    // A fresh, identically set up processor renders the clean input. Exact equality at mix 50
    // means the bad samples behave bit for bit as zeros through both the dry and wet parts.
    HalcyraProcessor reference;
    setParam (reference, "outLevL", 0.0f);
    setParam (reference, "outLevR", 0.0f);
    setParam (reference, "solo", 0.0f);
    setParam (reference, "mix", 50.0f);
    prepare (reference, kRate, 256);
    const auto expected = render (reference, clean, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (out.getSample (c, i), expected.getSample (c, i)) << c << ":" << i;
}

TEST (AudioPathPreparation, AbsurdSampleRatesNeitherCrashNorProduceGarbage)
{
    // Zero, negative, NaN, infinite, far too high and 1 Hz rates.
    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(), 1.0e12, 1.0 })
    {
        HalcyraProcessor p;
        p.prepareToPlay (rate, 512);
        const auto out = render (p, impulse (2048, 5), 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 2048; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << rate;
        // Clamped to a bounded ring: at most 0.52 s of the highest supported rate.
        EXPECT_LE (p.dryDelay.length(), (int) (0.52 * 768000.0) + 4) << rate;
    }
}

TEST (AudioPathPreparation, UnpreparedProcessorPassesAudioThroughUnchanged)
{
    HalcyraProcessor p;
    setParam (p, "outLevL", 0.0f);
    setParam (p, "outLevR", 0.0f);
    setParam (p, "solo", 0.0f);
    setParam (p, "mix", 0.0f);
    // Never prepared: the 0.25 impulse at index 3 must come out on the left exactly as it went in.
    const auto in = impulse (64, 3, 0.25f);
    const auto out = render (p, in, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (out.getSample (0, i), in.getSample (0, i));
}
