/*
 * Checks the parameter layout that hosts and saved state see: host order and count, a saved tree
 * without "machineAB", ranges, defaults and skews, the reverb-time node mapping, and text
 * conversion both ways. The helpers look a parameter up by id and convert between real values and
 * the 0..1 normalised form around getText and getValueForText, so every case is written in real
 * units. Each test builds its own HalcyraProcessor, whose constructor loads program 0; the
 * defaults test allows for that.
 */
#include "processor/HalcyraProcessor.h"
#include "processor/ParameterText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace
{
// Throws instead of returning null, so a misspelt or absent id fails the test with its name rather
// than crashing on a dereference.
juce::RangedAudioParameter& param (HalcyraProcessor& p, const char* id)
{
    auto* r = p.apvts.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error (std::string ("missing parameter ") + id);
    return *r;
}

juce::String textFor (HalcyraProcessor& p, const char* id, float realValue)
{
    auto& r = param (p, id);
    // getText takes a normalised value, so the real value is mapped into 0..1 first; 64 is the
    // maximum text length.
    return r.getText (r.convertTo0to1 (realValue), 64);
}

float valueForText (HalcyraProcessor& p, const char* id, const char* text)
{
    auto& r = param (p, id);
    // getValueForText yields a normalised value, mapped back to real units; for "hfc" the table
    // shows "3400" giving 26000, the range end.
    return r.convertFrom0to1 (r.getValueForText (text));
}

juce::String idAt (HalcyraProcessor& p, int index)
{
    // A parameter not derived from RangedAudioParameter yields an empty id, which then shows up as
    // a mismatch against the expected list.
    auto* r = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
    return r != nullptr ? r->getParameterID() : juce::String();
}
} // namespace

TEST (Parameters, HostSeesNinetyOneInCreationOrder)
{
    HalcyraProcessor p;
    const char* expected[] = {
        "rtm", "shp", "spr", "siz", "hfc", "pdl", "bas", "xov", "rtc", "dif", "mode", "mix", "plv1", "plv2", "plv3",
        "plv4", "spn", "wan", "noise", "pdel1", "pdel2", "pdel3", "pdel4", "shl", "lev", "plv5", "plv6", "plv7",
        "plv8", "plv9", "plv10", "plv11", "plv12", "pdel5", "pdel6", "pdel7", "pdel8", "pdel9", "pdel10", "pdel11",
        "pdel12", "character", "bloom", "machine", "algorithm", "inGainL", "inGainR", "outLevL", "outLevR", "tdDly1",
        "tdLvl1", "tdFb1", "tdDly2", "tdLvl2", "tdFb2", "tdDly3", "tdLvl3", "tdFb3", "tdDly4", "tdLvl4", "tdFb4",
        "tdRolL", "tdRolR", "tdPanL", "tdPanR", "tdDryL", "tdDryR", "tdFinL", "tdFinR", "tdMst", "dco", "fxSpn",
        "fxSlp", "fxLng", "fxWan", "fxNum", "fxPdl", "fxMon", "fxFbl", "fxFbd", "fxDif", "fxInd", "fxHpL", "fxHpR",
        "fxSgn", "rtl", "ardl", "rmode", "aind", "solo", "machineAB",
    };
    // 91 host parameters; the expected list above has the same count and order.
    ASSERT_EQ (p.getParameters().size(), 91);
    for (int i = 0; i < 91; ++i)
        EXPECT_EQ (idAt (p, i), expected[i]) << "host index " << i;
    // Index 90 is the last one created, "machineAB".
    EXPECT_EQ (p.getParameters()[90]->getName (64), "Machine A/B");
    EXPECT_EQ (p.getParameters()[25]->getName (64), "Pre-Echo Level 5 L");
    EXPECT_EQ (p.getParameters()[58]->getName (64), "Delay 4");
}

TEST (Parameters, SavedTreeNeverHoldsTheMachineParameter)
{
    HalcyraProcessor p;
    // copyState returns the value tree that is saved, so counting its children checks what a
    // session stores.
    const auto tree = p.apvts.copyState();
    EXPECT_EQ (tree.getType().toString(), "PARAMS");
    int count = 0;
    for (const auto& child : tree)
    {
        EXPECT_NE (child.getProperty ("id").toString(), "machineAB");
        ++count;
    }
    // 90 children, which is the 91 host parameters without "machineAB".
    EXPECT_EQ (count, 90);
}

namespace
{
// Parameters that loading a reverb program writes.
bool programSets (const std::string& id)
{
    static const char* const ids[] = { "rtm", "shp", "spr", "siz", "hfc", "pdl", "bas", "xov", "rtc", "dif", "mode",
                                       "spn", "wan", "shl", "lev", "rtl", "ardl", "aind", "machine", "algorithm" };
    // rfind (prefix, 0) == 0 is a starts-with test, so every "plv" and "pdel" slot counts as
    // program-written.
    return std::find (std::begin (ids), std::end (ids), id) != std::end (ids) || id.rfind ("plv", 0) == 0
           || id.rfind ("pdel", 0) == 0;
}
} // namespace

TEST (Parameters, RangesAndDefaults)
{
    struct Case
    {
        const char* id;
        float start, end, defaultValue;
    };
    const Case cases[] = {
        { "rtm", 0.15f, 61.715f, 1.415f },   { "shp", 0, 255, 51 },          { "spr", 0, 450, 246 },
        { "siz", 1, 45, 27 },                { "hfc", 2500, 26000, 3400 },  { "pdl", 0, 300, 3 },
        { "bas", 0.08f, 4, 1 },              { "xov", 60, 8000, 150 },      { "rtc", 1000, 20000, 4500 },
        { "dif", 0, 100, 99 },               { "mix", 0, 100, 50 },         { "plv7", 0, 250, 0 },
        { "spn", 0, 58, 43 },                { "wan", 0, 20, 0.21f },       { "pdel12", 0, 500, 0 },
        { "lev", -24, 6, 0 },                { "inGainR", -12, 12, 0 },     { "outLevL", -60, 12, -6 },
        { "tdDly1", 0, 1200, 100 },          { "tdDly3", 0, 1200, 0 },      { "tdLvl1", -60, 6, 0 },
        { "tdLvl2", -60, 6, -60 },           { "tdFb4", -95, 95, 0 },       { "tdPanR", 0, 100, 100 },
        { "tdDryL", -60, 6, -60 },           { "tdMst", 0.05f, 4, 1 },      { "dco", 0, 19, 0 },
        { "fxNum", 1, 40, 40 },              { "fxPdl", 0, 254, 20 },       { "fxInd", 0, 504, 0 },
        { "rtl", 0, 127, 71 },               { "ardl", 493, 21180, 2190 },  { "aind", 0, 99.75f, 0 },
    };
    HalcyraProcessor p;
    for (const auto& c : cases)
    {
        auto& r = param (p, c.id);
        EXPECT_FLOAT_EQ (r.getNormalisableRange().start, c.start) << c.id;
        EXPECT_FLOAT_EQ (r.getNormalisableRange().end, c.end) << c.id;
        // The tolerance scales with the size of the default: for "ardl" at 2190 it is 2190 × 1e-6
        // ≈ 0.0022, above the 1e-4 floor.
        const float tolerance = std::max (1e-4f, std::abs (c.defaultValue) * 1e-6f);
        EXPECT_NEAR (r.convertFrom0to1 (r.getDefaultValue()), c.defaultValue, tolerance) << c.id;
        // The constructor loads program 0: what a program sets holds its value (in range), the
        // rest keeps its default.
        const float raw = p.apvts.getRawParameterValue (c.id)->load();
        // Program 0's values are not listed here, so program-written parameters are only checked
        // to lie within their range.
        if (programSets (c.id))
        {
            EXPECT_GE (raw, c.start) << c.id;
            EXPECT_LE (raw, c.end) << c.id;
        }
        else
            EXPECT_NEAR (raw, c.defaultValue, tolerance) << c.id;
    }
    EXPECT_EQ (p.apvts.getRawParameterValue ("solo")->load(), 1.0f); // fully wet by default
    EXPECT_EQ (p.apvts.getRawParameterValue ("noise")->load(), 0.0f);
}

TEST (Parameters, SkewedMidpoints)
{
    struct Case
    {
        const char* id;
        float midpoint;
    };
    // A logarithmic skew puts the geometric mean of the range at the 0.5 position; for "hfc" that
    // is sqrt (2500 × 26000) ≈ 8062 Hz. The output levels put -6 dB there instead.
    const Case cases[] = {
        { "hfc", std::sqrt (2500.0f * 26000.0f) }, { "xov", std::sqrt (60.0f * 8000.0f) },
        { "rtc", std::sqrt (1000.0f * 20000.0f) }, { "ardl", std::sqrt (493.0f * 21180.0f) },
        { "outLevL", -6.0f },                      { "outLevR", -6.0f },
    };
    HalcyraProcessor p;
    for (const auto& c : cases)
        EXPECT_NEAR (param (p, c.id).convertFrom0to1 (0.5f), c.midpoint, std::abs (c.midpoint) * 0.002f) << c.id;
}

TEST (Parameters, ReverbTimeFollowsTheNodeTable)
{
    HalcyraProcessor p;
    auto& rtm = param (p, "rtm");
    // The mapping is split into 64 segments: 0.5 is node 32 at 1.345 s, and the 1.415 s default
    // sits on node 33.
    EXPECT_NEAR (rtm.convertFrom0to1 (0.5f), 1.345f, 1e-5f);
    EXPECT_NEAR (rtm.convertTo0to1 (1.415f), 33.0f / 64.0f, 1e-6f);
    EXPECT_NEAR (rtm.convertFrom0to1 (1.0f), 61.715f, 1e-4f);
    EXPECT_NEAR (rtm.convertFrom0to1 (0.0f), 0.15f, 1e-6f);
    EXPECT_NEAR (valueForText (p, "rtm", "100"), 61.715f, 1e-4f);
    // Half way through segment 10 (0.515 .. 0.535).
    EXPECT_NEAR (rtm.convertFrom0to1 (10.5f / 64.0f), 0.525f, 1e-5f);
    // Round trip over 1001 evenly spaced proportions; both mapping directions must agree to within
    // 2e-6.
    for (int i = 0; i <= 1000; ++i)
    {
        const float prop = (float) i / 1000.0f;
        EXPECT_NEAR (ptext::rtmToProportion (ptext::rtmFromProportion (prop)), prop, 2e-6f) << prop;
    }
}

TEST (Parameters, ValueToText)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Pre-echo levels read as 20·log10 (value/100): 50 gives -6.02, shown as "-6 dB", and 250
    // gives 7.96, shown as "8 dB". A value as small as 0.005 still reads "-INF dB".
    const Case cases[] = {
        { "rtm", 1.415f, "1.415 s" },     { "hfc", 26000.0f, "26.00 kHz" }, { "hfc", 3400.0f, "3.40 kHz" },
        { "plv1", 0.0f, "-INF dB" },       { "plv1", 0.005f, "-INF dB" },    { "plv1", 50.0f, "-6 dB" },
        { "plv1", 100.0f, "0 dB" },        { "plv9", 250.0f, "8 dB" },       { "outLevL", -59.5f, "-INF dB" },
        { "outLevL", -0.04f, "0.0 dB" },   { "outLevR", -6.0f, "-6.0 dB" },  { "dco", 0.0f, "Rev 0" },
        { "dco", 9.0f, "Rev 9" },          { "dco", 10.0f, "EFx 0" },        { "dco", 13.0f, "EFx 3" },
        { "dco", 19.0f, "EFx 9" },         { "bas", 1.0f, "1.0x" },          { "tdMst", 1.0f, "1.00 X" },
        { "siz", 27.0f, "27 m" },          { "mix", 50.0f, "50.0 %" },       { "wan", 0.21f, "0.21 ms" },
        { "fxWan", 1.5f, "1.500 ms" },     { "tdFinL", 3.0f, "3 smp" },      { "shp", 51.0f, "51" },
        { "mode", 3.0f, "Twin Delays" },   { "character", 1.0f, "224" },     { "algorithm", 9.0f, "10" },
    };
    HalcyraProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (textFor (p, c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST (Parameters, TextToValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // The inverse runs the same way: "-6 dB" gives 100 × 10^(-6/20) = 50.1187. "aind" snaps to
    // quarter steps (10.1 to 10.0, 10.2 to 10.25), and "fxNum" is truncated and clamped to 1..40.
    const Case cases[] = {
        { "hfc", "12", 12000.0f },    { "hfc", "3.4 kHz", 3400.0f }, { "hfc", "3400", 26000.0f },
        { "plv1", "-inf", 0.0f },     { "plv1", "+20", 250.0f },     { "plv1", "-6 dB", 50.118723f },
        { "outLevL", "inf", -60.0f }, { "outLevL", "-12.5 dB", -12.5f }, { "dco", "efx 4", 14.0f },
        { "dco", "Rev 4", 4.0f },     { "siz", "12 m", 12.0f },     { "pdl", "abc", 0.0f },
        { "aind", "10.1", 10.0f },    { "aind", "10.2", 10.25f },   { "fxNum", "0", 1.0f },
        { "fxNum", "17.4", 17.0f },   { "fxNum", "99", 40.0f },     { "tdFb2", "-50 %", -50.0f },
    };
    HalcyraProcessor p;
    for (const auto& c : cases)
        EXPECT_NEAR (valueForText (p, c.id, c.text), c.value, std::abs (c.value) * 1e-5f + 1e-5f) << c.id << " '" << c.text << "'";
}
