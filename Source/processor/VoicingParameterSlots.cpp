/*
 * Looks up the raw atomic value of every parameter the voicing pass reads once, at construction,
 * and copies all of them into a VoicingParameters snapshot on each read. Two tables map ids to
 * member pointers: scalars to float fields, and left/right pairs to two-float arrays. The pre-echo
 * arrays (12) and the twin-delay tap arrays (4) are indexed straight from the pid id arrays. Every
 * lookup is asserted non-null, so the tree must already hold these parameters.
 */
#include "processor/VoicingParameterSlots.h"

#include "processor/ParameterIds.h"

#include <iterator>

namespace
{
using Parameters = programs::VoicingParameters;

// Pairs one parameter id with the VoicingParameters float that its value fills.
struct ScalarId
{
    const char* id;
    float Parameters::*field;
};

// clang-format off
const ScalarId kScalarIds[] = {
    { pid::mode, &Parameters::mode },        { pid::rmode, &Parameters::rmode },
    { pid::dco, &Parameters::dco },          { pid::character, &Parameters::character },
    { pid::siz, &Parameters::siz },          { pid::pdl, &Parameters::pdl },
    { pid::spr, &Parameters::spr },          { pid::rtm, &Parameters::rtm },
    { pid::bas, &Parameters::bas },          { pid::xov, &Parameters::xov },
    { pid::rtc, &Parameters::rtc },          { pid::dif, &Parameters::dif },
    { pid::shp, &Parameters::shp },          { pid::spn, &Parameters::spn },
    { pid::wan, &Parameters::wan },          { pid::shl, &Parameters::shl },
    { pid::hfc, &Parameters::hfc },          { pid::aind, &Parameters::aind },
    { pid::bloom, &Parameters::bloom },      { pid::lev, &Parameters::lev },
    { pid::rtl, &Parameters::rtl },          { pid::ardl, &Parameters::ardl },
    { pid::tdMst, &Parameters::tdMst },      { pid::fxLng, &Parameters::fxLng },
    { pid::fxPdl, &Parameters::fxPdl },      { pid::fxFbl, &Parameters::fxFbl },
    { pid::fxFbd, &Parameters::fxFbd },      { pid::fxNum, &Parameters::fxNum },
    { pid::fxWan, &Parameters::fxWan },      { pid::fxSpn, &Parameters::fxSpn },
    { pid::fxSlp, &Parameters::fxSlp },      { pid::fxDif, &Parameters::fxDif },
    { pid::fxMon, &Parameters::fxMon },      { pid::fxSgn, &Parameters::fxSgn },
};

// Left/right pairs of the twin delay and the effects engine.
struct PairId
{
    // These are two ids, left then right, filling index 0 and 1 of the field's array.
    const char* const* ids;
    float (Parameters::*field)[2];
};
const PairId kPairIds[] = {
    { pid::tdRol, &Parameters::tdRol }, { pid::tdPan, &Parameters::tdPan }, { pid::tdDry, &Parameters::tdDry },
    { pid::tdFin, &Parameters::tdFin }, { pid::fxHp, &Parameters::fxHp },
};
// clang-format on

std::atomic<float>* slotFor (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    // This is the only lookup by id; read() dereferences the stored pointer on every call
    // afterwards.
    auto* slot = tree.getRawParameterValue (id);
    jassert (slot != nullptr);
    return slot;
}
} // namespace

VoicingParameterSlots::VoicingParameterSlots (juce::AudioProcessorValueTreeState& tree)
{
    // The static_assert ties the table's length to kScalarCount, so adding a scalar parameter
    // means changing both the table and the count.
    static_assert (std::size (kScalarIds) == kScalarCount);
    for (int n = 0; n < kScalarCount; ++n)
        scalars[n] = { slotFor (tree, kScalarIds[n].id), kScalarIds[n].field };
    // The counts 12 and 4 are literals here and in read(); they must match the header's arrays and
    // the pid id arrays.
    for (int i = 0; i < 12; ++i)
    {
        preEchoLevel[i] = slotFor (tree, pid::plv[i]);
        preEchoDelay[i] = slotFor (tree, pid::pdel[i]);
    }
    for (int k = 0; k < 4; ++k)
    {
        delayTime[k] = slotFor (tree, pid::tdDly[k]);
        delayFeedback[k] = slotFor (tree, pid::tdFb[k]);
        delayLevel[k] = slotFor (tree, pid::tdLvl[k]);
    }
    static_assert (std::size (kPairIds) == kPairCount);
    for (int n = 0; n < kPairCount; ++n)
        for (int side = 0; side < 2; ++side)
            pairs[n].value[side] = slotFor (tree, kPairIds[n].ids[side]);
}

programs::VoicingParameters VoicingParameterSlots::read() const noexcept
{
    Parameters p;
    // The loads are relaxed: each value is read once, but the values need not come from one moment
    // across parameters.
    for (const auto& s : scalars)
        p.*(s.field) = s.value->load (std::memory_order_relaxed);
    for (int i = 0; i < 12; ++i)
    {
        p.plv[i] = preEchoLevel[i]->load (std::memory_order_relaxed);
        p.pdel[i] = preEchoDelay[i]->load (std::memory_order_relaxed);
    }
    for (int k = 0; k < 4; ++k)
    {
        p.tdDly[k] = delayTime[k]->load (std::memory_order_relaxed);
        p.tdFb[k] = delayFeedback[k]->load (std::memory_order_relaxed);
        p.tdLvl[k] = delayLevel[k]->load (std::memory_order_relaxed);
    }
    // p.*field names the two-float array, and indexing it by side fills left, then right.
    for (int n = 0; n < kPairCount; ++n)
        for (int side = 0; side < 2; ++side)
            (p.*(kPairIds[n].field))[side] = pairs[n].value[side]->load (std::memory_order_relaxed);
    return p;
}
