// The same settings sound the same however they were reached: a processor that ran one program with
// audio and was then brought to other settings (by a program change, or by editing parameters one
// at a time between blocks) must, once a bounded time has passed, give the level per octave band
// that the same settings give from a fresh start. The engines modulate (jumps, drift, spin), so the
// fresh start is rendered several times from different moments of its modulation, and the edited
// processor must lie within a small tolerance of their mean, widened by their own spread.
#include "support/DecayMeasurement.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// Octave bands compared, and how far from the fresh starts' mean level a band may lie.
constexpr double kBandsHz[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };
constexpr int kBands = (int) std::size (kBandsHz);
constexpr double kToleranceDb = 0.1;
// Where the fresh starts themselves vary (random jumps, spin), the edited processor may differ from
// their mean by this many of their standard deviations more.
constexpr double kDeviations = 4.0;
// Audio the first settings run before the change, and the measured window after the settling time.
constexpr double kBeforeSeconds = 1.0;
constexpr double kWindowSeconds = 6.0;
// Fresh starts, each after a silence a window longer than the last: they hear their modulation
// at moments that do not overlap, so that their spread is the modulation's own.
constexpr int kFreshStarts = 8;
constexpr double kFreshLeadInStepSeconds = kWindowSeconds + 0.37;

using Edits = std::vector<std::pair<std::string, float>>;

enum class Route
{
    programChange, // load program `target`, then apply the edits
    parameterEdits // set every parameter, one per block, to what program `target` plus the edits hold
};

struct HistoryCase
{
    const char* name;
    int before;       // program running with audio first
    Edits beforeEdits; // applied to it before the audio
    int target;
    Edits edits;
    Route route;
    double settleSeconds;
};

juce::AudioBuffer<float> noise (int samples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

void applyEdits (HalcyraProcessor& p, const Edits& edits)
{
    for (const auto& [id, value] : edits)
        harness::setParam (p, id.c_str(), value);
}

// The wet signal alone, so that a change of the reverb is not hidden under the dry one.
Edits withWetOnly (Edits edits)
{
    edits.emplace_back ("solo", 1.0f);
    edits.emplace_back ("mix", 100.0f);
    return edits;
}

// Every parameter's value (0..1) after loading a program and applying edits, in parameter order;
// the machine slot selectors are left out: they switch settings rather than being one.
std::vector<std::pair<juce::String, float>> settingsOf (int program, const Edits& edits)
{
    HalcyraProcessor scratch;
    harness::prepare (scratch, kRate, kBlock);
    scratch.setCurrentProgram (program);
    applyEdits (scratch, edits);
    std::vector<std::pair<juce::String, float>> values;
    for (auto* parameter : scratch.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ranged->getParameterID() == "machine" || ranged->getParameterID() == "machineAB")
            continue;
        values.emplace_back (ranged->getParameterID(), ranged->getValue());
    }
    return values;
}

void bringTo (HalcyraProcessor& p, const HistoryCase& c, bool withAudioBetween)
{
    if (c.route == Route::programChange)
    {
        p.setCurrentProgram (c.target);
        applyEdits (p, withWetOnly (c.edits));
        return;
    }
    for (const auto& [id, value] : settingsOf (c.target, withWetOnly (c.edits)))
    {
        p.apvts.getParameter (id)->setValueNotifyingHost (value);
        if (withAudioBetween)
            harness::render (p, noise (kBlock, 7), kBlock);
    }
}

// Level in dB of each octave band of a stereo render from sample `from` on (channel energies summed).
std::vector<double> bandLevels (const juce::AudioBuffer<float>& b, int from)
{
    std::vector<double> levels;
    for (double hz : kBandsHz)
    {
        double energy = 0.0;
        for (int c = 0; c < 2; ++c)
        {
            decaytest::BandPass first (hz, std::sqrt (2.0), kRate), second (hz, std::sqrt (2.0), kRate);
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const double y = second.run (first.run (b.getSample (c, i)));
                if (i >= from)
                    energy += y * y;
            }
        }
        levels.push_back (10.0 * std::log10 (energy / (b.getNumSamples() - from) + 1e-30));
    }
    return levels;
}

// The settle and window audio after the settings are in place; the same in every render.
std::vector<double> measureFrom (HalcyraProcessor& p, const HistoryCase& c)
{
    const int settle = (int) (c.settleSeconds * kRate);
    const auto out = harness::render (p, noise (settle + (int) (kWindowSeconds * kRate), 11), kBlock);
    return bandLevels (out, settle);
}

// Entering the twin delay's mode seeds its taps from the reverb: requested by the first block, carried
// out on the message thread. It is let happen before anything else, as a user's edits would come after.
void settleSeeding (HalcyraProcessor& p)
{
    harness::render (p, harness::silence (kBlock), kBlock);
    // A timer on the message thread polls for the request: wait for it, however loaded the machine.
    constexpr int kSliceMs = 10, kLongestWaitMs = 10000;
    for (int waited = 0; p.twinSeedPending.load() && waited < kLongestWaitMs; waited += kSliceMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kSliceMs);
    ASSERT_FALSE (p.twinSeedPending.load());
}

std::vector<double> afterHistory (const HistoryCase& c)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    p.setCurrentProgram (c.before);
    applyEdits (p, withWetOnly (c.beforeEdits));
    settleSeeding (p);
    harness::render (p, noise ((int) (kBeforeSeconds * kRate), 3), kBlock);
    bringTo (p, c, true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return measureFrom (p, c);
}

std::vector<double> fromFreshStart (const HistoryCase& c, double leadInSeconds)
{
    HalcyraProcessor p;
    harness::prepare (p, kRate, kBlock);
    if (c.route == Route::parameterEdits)
    {
        // The same program underneath, so that only the audio in between differs.
        p.setCurrentProgram (c.before);
        applyEdits (p, withWetOnly (c.beforeEdits));
        settleSeeding (p);
    }
    bringTo (p, c, false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    harness::render (p, harness::silence ((int) (leadInSeconds * kRate)), kBlock);
    return measureFrom (p, c);
}

// The one-voice setting measured: no spread beyond 10 ms, no wander, the slowest spin, a steep
// slope, and no predelay, feedback, diffusion, blend or high-pass.
Edits oneVoice()
{
    return { { "fxNum", 1.0f },  { "fxLng", 10.0f }, { "fxWan", 0.0f }, { "fxSpn", 0.0f },
             { "fxSlp", 200.0f }, { "fxPdl", 0.0f }, { "fxFbl", -60.0f }, { "fxDif", 0.0f },
             { "fxMon", 0.0f },  { "fxHpL", 0.0f },  { "fxHpR", 0.0f } };
}

void PrintTo (const HistoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class HistoryIndependence : public ::testing::TestWithParam<HistoryCase>
{
};

std::string caseName (const ::testing::TestParamInfo<HistoryCase>& info)
{
    return info.param.name;
}
} // namespace

TEST_P (HistoryIndependence, SettingsReachedWhileRunningSoundAsFromAFreshStart)
{
    const auto& c = GetParam();
    const auto edited = afterHistory (c);
    std::vector<std::vector<double>> fresh;
    for (int k = 0; k < kFreshStarts; ++k)
        fresh.push_back (fromFreshStart (c, k * kFreshLeadInStepSeconds));
    for (int b = 0; b < kBands; ++b)
    {
        double mean = 0.0, square = 0.0;
        for (const auto& f : fresh)
            mean += f[(size_t) b] / (double) fresh.size();
        for (const auto& f : fresh)
            square += (f[(size_t) b] - mean) * (f[(size_t) b] - mean);
        const double deviation = std::sqrt (square / (double) (fresh.size() - 1));
        EXPECT_LE (std::abs (edited[(size_t) b] - mean), kToleranceDb + kDeviations * deviation)
            << kBandsHz[b] << " Hz: " << edited[(size_t) b] << " dB after the history, fresh starts " << mean
            << " dB, standard deviation " << deviation << " dB";
    }
}

// Program numbers: 0 Large Hall, 2 Medium Hall, 6 Large Church, 12 Medium Room, 13 Small Room,
// 20 Brick Wall, 30 A Plate, 40 Illusion, 41 Surfin, 42 Vocal Whispers, 44 Back Slap, 45 Rebound,
// 47 Sudden Stop, 49 Tremolo L&R.
INSTANTIATE_TEST_SUITE_P (
    Engines, HistoryIndependence,
    ::testing::Values (
        // The reverb tank in each mode and character.
        HistoryCase { "HallToRoomByProgram", 0, {}, 12, {}, Route::programChange, 2.0 },
        HistoryCase { "EffectsToPlateByProgram", 40, {}, 30, {}, Route::programChange, 3.0 },
        HistoryCase { "HallToSmallRoomIn224ByEdits", 0, {}, 13, { { "character", 1.0f } }, Route::parameterEdits, 2.0 },
        HistoryCase { "HallToRandomModeByEdits", 2, {}, 20, { { "mode", 1.0f } }, Route::parameterEdits, 3.0 },
        HistoryCase { "RoomToAmbienceByEdits", 12, {}, 6, { { "mode", 2.0f } }, Route::parameterEdits, 3.0 },
        // The twin delay, its taps moved.
        HistoryCase { "TwinDelayRetimedByEdits", 0, { { "mode", 3.0f } }, 0,
                      { { "mode", 3.0f }, { "tdDly1", 220.0f }, { "tdDly2", 75.0f }, { "tdFb1", 40.0f },
                        { "tdFb3", -30.0f }, { "tdLvl2", -3.0f }, { "tdRolL", 3000.0f } },
                      Route::parameterEdits, 2.0 },
        // The effects engine: one voice after spread and wandering layouts, the wander or the
        // spread turned off, and a change between two effects programs.
        HistoryCase { "IllusionToOneVoice", 40, {}, 40, oneVoice(), Route::parameterEdits, 1.5 },
        HistoryCase { "VocalWhispersToOneVoice", 42, {}, 42, oneVoice(), Route::parameterEdits, 1.5 },
        HistoryCase { "SuddenStopToOneVoice", 47, {}, 47, oneVoice(), Route::parameterEdits, 1.5 },
        HistoryCase { "TremoloToOneVoice", 49, {}, 49, oneVoice(), Route::parameterEdits, 1.5 },
        HistoryCase { "IllusionWithoutWander", 40, {}, 40, { { "fxWan", 0.0f } }, Route::parameterEdits, 1.5 },
        HistoryCase { "BackSlapWithoutLength", 44, {}, 44, { { "fxLng", 0.0f } }, Route::parameterEdits, 2.0 },
        HistoryCase { "SurfinToReboundByProgram", 41, {}, 45, {}, Route::programChange, 2.0 }),
    caseName);
