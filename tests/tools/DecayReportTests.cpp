// The renderer's decay report: reverb times recovered from impulse responses of known decay, the
// figure for a real program checked against the tests' own measurement, and the report's files.
#include "render/DecayReport.h"
#include "support/DecayMeasurement.h"
#include "support/ProcessorHarness.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <optional>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// Sinusoids around each band's centre (a twelfth of an octave either side, random phases), each
// band's amplitude falling 60 dB in its own time; the two channels get different phases.
juce::AudioBuffer<float> syntheticResponse (const std::vector<std::pair<double, double>>& bandsHzAndT60, double seconds,
                                            double rate)
{
    juce::AudioBuffer<float> ir (2, (int) (seconds * rate));
    ir.clear();
    juce::Random random (7);
    for (const auto& [centre, t60] : bandsHzAndT60)
        for (const double offset : { -1.0, 0.0, 1.0 })
        {
            const double hz = centre * std::pow (2.0, offset / 12.0);
            for (int c = 0; c < 2; ++c)
            {
                const double phase = 2.0 * kPi * random.nextDouble();
                float* x = ir.getWritePointer (c);
                for (int i = 0; i < ir.getNumSamples(); ++i)
                {
                    const double t = i / rate;
                    // 60 dB of amplitude fall is a factor of 1000.
                    x[i] += (float) (0.1 * std::pow (10.0, -3.0 * t / t60) * std::sin (2.0 * kPi * hz * t + phase));
                }
            }
        }
    return ir;
}

struct ReportFiles : ::testing::Test
{
    juce::File dir;
    void SetUp() override
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("velmora-report-test-"
                                 + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }
    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }
};
} // namespace

TEST (DecayReport, RecoversTheDecayTimeOfEachBand)
{
    // Longer at low frequencies, as in a room; each band with a time of its own.
    const std::vector<std::pair<double, double>> bands { { 125.0, 2.4 },  { 250.0, 2.1 },  { 500.0, 1.8 },
                                                         { 1000.0, 1.6 }, { 2000.0, 1.3 }, { 4000.0, 1.0 },
                                                         { 8000.0, 0.7 } };
    const auto analysis = decayreport::analyseDecay (syntheticResponse (bands, 3.0, kRate), kRate);
    ASSERT_EQ (analysis.bands.size(), bands.size());
    for (size_t b = 0; b < bands.size(); ++b)
    {
        const auto& band = analysis.bands[b];
        EXPECT_EQ (band.centreHz, bands[b].first);
        ASSERT_TRUE (band.t60Seconds.has_value()) << band.centreHz << ": " << band.whyNoFigure;
        EXPECT_NEAR (*band.t60Seconds, bands[b].second, 0.03 * bands[b].second) << band.centreHz;
    }
}

TEST (DecayReport, BandsWithoutAWholeDecayGiveNoFigure)
{
    // At 16 kHz the 8 kHz octave reaches past half the sample rate; the 125 Hz band decays so
    // slowly that it has fallen only about 5 dB when the response ends; 2 kHz holds nothing.
    constexpr double rate = 16000.0;
    const auto analysis = decayreport::analyseDecay (
        syntheticResponse ({ { 125.0, 20.0 }, { 500.0, 0.8 }, { 1000.0, 0.8 }, { 4000.0, 0.8 } }, 1.5, rate), rate);
    ASSERT_EQ (analysis.bands.size(), 7u);
    const struct
    {
        double hz;
        bool hasFigure;
    } expected[] = { { 125.0, false }, { 500.0, true }, { 1000.0, true }, { 4000.0, true }, { 8000.0, false } };
    for (const auto& e : expected)
    {
        const auto& band = analysis.bands[(size_t) std::lround (std::log2 (e.hz / 125.0))];
        ASSERT_EQ (band.centreHz, e.hz);
        EXPECT_EQ (band.t60Seconds.has_value(), e.hasFigure) << e.hz << ": " << band.whyNoFigure;
        EXPECT_EQ (band.whyNoFigure.isEmpty(), e.hasFigure) << e.hz;
        if (e.hasFigure)
        {
            EXPECT_NEAR (*band.t60Seconds, 0.8, 0.03 * 0.8) << e.hz;
        }
    }

    // Silence has no decay anywhere.
    juce::AudioBuffer<float> silent (2, 48000);
    silent.clear();
    for (const auto& band : decayreport::analyseDecay (silent, kRate).bands)
    {
        EXPECT_FALSE (band.t60Seconds.has_value()) << band.centreHz;
        EXPECT_TRUE (band.whyNoFigure.isNotEmpty()) << band.centreHz;
    }
}

TEST (DecayReport, EchoesInSeparateStepsGiveNoFigure)
{
    // Short 1 kHz bursts: six of them 0.4 s apart, each 16 dB below the one before, make a decay
    // curve that falls in steps, which no straight line through -5 to -25 dB describes. Forty of
    // them 10 ms apart, each 2 dB down, make a steady decay of 60 dB in 0.3 s.
    const struct
    {
        double spacing, stepDb;
        int count;
        std::optional<double> t60;
    } cases[] = { { 0.4, 16.0, 6, std::nullopt }, { 0.01, 2.0, 40, 0.3 } };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> ir (2, (int) (3.0 * kRate));
        ir.clear();
        constexpr int burst = 480;
        for (int k = 0; k < c.count; ++k)
            for (int i = 0; i < burst; ++i)
            {
                const double window = std::sin (kPi * i / burst);
                const auto value = (float) (std::pow (10.0, -c.stepDb * k / 20.0) * window * window
                                            * std::sin (2.0 * kPi * 1000.0 * i / kRate));
                for (int ch = 0; ch < 2; ++ch)
                    ir.addSample (ch, (int) std::lround (k * c.spacing * kRate) + i, value);
            }
        const auto& band = decayreport::analyseDecay (ir, kRate).bands[3];
        ASSERT_EQ (band.centreHz, 1000.0);
        EXPECT_EQ (band.t60Seconds.has_value(), c.t60.has_value()) << c.spacing << ": " << band.whyNoFigure;
        if (c.t60.has_value() && band.t60Seconds.has_value())
        {
            EXPECT_NEAR (*band.t60Seconds, *c.t60, 0.1 * *c.t60);
        }
        if (! c.t60.has_value())
        {
            EXPECT_TRUE (band.whyNoFigure.contains ("straight line")) << band.whyNoFigure;
        }
    }
}

TEST_F (ReportFiles, OneKilohertzAgreesWithAnIndependentMeasurementOfTheSameProgram)
{
    // A hall and a room; the tests' own band-pass and fit on an impulse response rendered here
    // (wet only, as the report measures).
    for (const int program : { 0, 12 })
    {
        const auto r = runTool (VELMORA_RENDER_EXE,
                                { "--quiet", "--program", juce::String (program), "--report", path ("r.json") });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        const auto json = juce::JSON::parse (dir.getChildFile ("r.json").loadFileAsString());
        const auto* bands = json["bands"].getArray();
        ASSERT_NE (bands, nullptr);
        ASSERT_EQ (bands->size(), 7);
        const auto reported = (*bands)[3]["t60Seconds"];
        ASSERT_EQ ((double) (*bands)[3]["centreHz"], 1000.0);
        ASSERT_TRUE (reported.isDouble()) << juce::JSON::toString (json);

        HalcyraProcessor processor;
        processor.setCurrentProgram (program);
        harness::setParam (processor, "solo", 1.0f);
        harness::setParam (processor, "noise", 0.0f);
        harness::prepare (processor, kRate, 512);
        const auto ir = harness::render (processor, harness::impulse ((int) (6.0 * kRate)), 512);
        const std::vector<float> left (ir.getReadPointer (0), ir.getReadPointer (0) + ir.getNumSamples());
        const std::vector<float> right (ir.getReadPointer (1), ir.getReadPointer (1) + ir.getNumSamples());
        const double measured = decaytest::octaveBandT60 (left, right, 1000.0, kRate);
        EXPECT_GT (measured, 0.2) << program;
        EXPECT_NEAR ((double) reported, measured, 0.1 * measured) << "program " << program;
    }
}

TEST_F (ReportFiles, JsonTextAndPictureAreWrittenBesideTheRenders)
{
    // With an input at 44.1 kHz the response is measured at that rate, beside the render.
    {
        juce::AudioBuffer<float> b (1, 4410);
        b.clear();
        b.setSample (0, 0, 0.5f);
        auto stream = std::make_unique<juce::FileOutputStream> (dir.getChildFile ("in.wav"));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (stream.release(), 44100.0, 1, 24, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, 4410);
    }
    auto r = runTool (VELMORA_RENDER_EXE, { "--quiet", "--tail", "0.2", "--program", "30", "--report", path ("r.json"),
                                            path ("in.wav"), path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (dir.getChildFile ("out.wav").existsAsFile());

    const auto json = juce::JSON::parse (dir.getChildFile ("r.json").loadFileAsString());
    EXPECT_EQ ((int) json["program"], 30);
    EXPECT_EQ ((double) json["sampleRate"], 44100.0);
    const auto* bands = json["bands"].getArray();
    ASSERT_NE (bands, nullptr);
    ASSERT_EQ (bands->size(), 7);
    const double centres[] = { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };
    for (int b = 0; b < 7; ++b)
    {
        EXPECT_EQ ((double) (*bands)[b]["centreHz"], centres[b]);
        const auto t60 = (*bands)[b]["t60Seconds"];
        EXPECT_TRUE (t60.isVoid() || (t60.isDouble() && (double) t60 > 0.0)) << juce::JSON::toString ((*bands)[b]);
    }

    const auto image = juce::ImageFileFormat::loadFrom (dir.getChildFile ("r.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 900);

    // Without paths only the report is made; a name not ending in .json gives text.
    r = runTool (VELMORA_RENDER_EXE, { "--quiet", "--program", "30", "--report", path ("only.txt") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    juce::StringArray lines;
    lines.addLines (dir.getChildFile ("only.txt").loadFileAsString());
    for (const auto* band : { "125 Hz ", "250 Hz ", "500 Hz ", "1 kHz ", "2 kHz ", "4 kHz ", "8 kHz " })
    {
        bool found = false;
        for (const auto& line : lines)
            found = found || line.startsWith (band);
        EXPECT_TRUE (found) << band << " in\n" << lines.joinIntoString ("\n");
    }
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (dir.getChildFile ("only.png")).isValid());
    // Nothing else: no render, no temporary file.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 6); // in, out, r.json, r.png, only.txt, only.png
}
