#include "processor/HalcyraProcessor.h"

#include "processor/StateXmlScreen.h"
#include "programs/ProgramLookup.h"
#include "programs/ProgramTables.h"

#include <cmath>

namespace
{
// Root properties of a saved state; the rest of the root is the parameter tree.
const juce::Identifier kCurrentProgram ("currentProgram");
const juce::Identifier kProgramRow ("programRow");
const juce::Identifier kModeVersion ("modeVersion");
const juce::Identifier kCharacterVersion ("charV2");
const juce::Identifier kActiveMachine ("activeMachine");
const juce::Identifier kEngineOverride ("engineOverride");
// One saved machine slot.
const juce::Identifier kMachineSlot ("MACHINE_AB");
const juce::Identifier kSlot ("slot");
const juce::Identifier kSlotProgram ("program");
const juce::Identifier kSlotRow ("row");
// A parameter child of the tree.
const juce::Identifier kParam ("PARAM");
const juce::Identifier kId ("id");
const juce::Identifier kValue ("value");

constexpr int kCurrentModeVersion = 2;
constexpr int kCurrentCharacterVersion = 1;

// Our states are a few tens of kilobytes and four elements deep; anything far beyond is not one,
// and parsing it could exhaust memory or the stack.
constexpr int kMaxStateBytes = 8 * 1024 * 1024;

int clampOverride (int value)
{
    return juce::jlimit (-1, 2, value);
}

// An int property, or the fallback when the property is missing or not a finite number in range.
int intProperty (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
{
    if (! tree.hasProperty (name))
        return fallback;
    const double v = tree[name];
    if (! std::isfinite (v))
        return fallback;
    return (int) juce::jlimit (-2147483647.0, 2147483647.0, v);
}

// The program a state names: by its row first (renumbered programs stay found), then by its
// number, through the former numbering of the tail rows; clamped to the factory programs.
int resolveProgram (int number, int row, int programCount)
{
    int result = -1;
    if (row >= 0)
        result = programs::firstProgramForRow (row);
    if (result < 0)
    {
        result = number;
        if (number >= programs::kProgramOrderCount && number < programs::kProgramOrderCount + programs::kLegacyTailRowCount)
        {
            const int found = programs::firstProgramForRow (programs::kLegacyTailRows[number - programs::kProgramOrderCount]);
            if (found >= 0)
                result = found;
        }
    }
    return juce::jlimit (0, programCount - 1, result);
}

// States written before the five-mode layout held "mode" as a two-way choice: 1 meant Effects.
// States written before the two-way character held it as a wider index.
void migrate (juce::ValueTree& root)
{
    const bool oldMode = ! root.hasProperty (kModeVersion);
    const bool oldCharacter = ! root.hasProperty (kCharacterVersion);
    if (! oldMode && ! oldCharacter)
        return;
    for (auto child : root)
    {
        if (! child.hasType (kParam))
            continue;
        const auto id = child[kId].toString();
        const double value = child[kValue];
        if (oldMode && id == "mode" && value > 0.5)
            child.setProperty (kValue, 4, nullptr);
        if (oldCharacter && id == "character")
            child.setProperty (kValue, value >= 1.5 ? 1 : 0, nullptr);
    }
}
} // namespace

void HalcyraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    captureMachine (activeMachine);

    auto tree = apvts.copyState();
    const int program = currentProgram.load();
    tree.setProperty (kCurrentProgram, program, nullptr);
    tree.setProperty (kProgramRow, programs::rowForProgram (program), nullptr);
    tree.setProperty (kModeVersion, kCurrentModeVersion, nullptr);
    tree.setProperty (kCharacterVersion, kCurrentCharacterVersion, nullptr);
    tree.setProperty (kActiveMachine, activeMachine, nullptr);
    tree.setProperty (kEngineOverride, engineOverride.load(), nullptr);

    for (int slot = 0; slot < 2; ++slot)
    {
        if (! machineState[slot].isValid())
            continue;
        juce::ValueTree node (kMachineSlot);
        node.setProperty (kSlot, slot, nullptr);
        node.setProperty (kSlotProgram, machineProgram[slot], nullptr);
        node.setProperty (kSlotRow, programs::rowForProgram (machineProgram[slot]), nullptr);
        node.setProperty (kEngineOverride, machineEngineOverride[slot], nullptr);
        node.appendChild (machineState[slot].createCopy(), nullptr);
        tree.appendChild (node, nullptr);
    }

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void HalcyraProcessor::sanitiseParameterValues (juce::ValueTree& tree) const
{
    // The framework connects a parameter to any child whose id names it, whatever the child's type.
    for (auto child : tree)
    {
        if (! child.hasProperty (kValue))
            continue;
        auto* parameter = apvts.getParameter (child[kId].toString());
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        const double value = child[kValue];
        // A value that is not a number keeps the parameter where it is; others are clamped.
        const double safe = std::isfinite (value) ? juce::jlimit ((double) range.start, (double) range.end, value)
                                                  : (double) range.convertFrom0to1 (parameter->getValue());
        if (safe != value || ! child[kValue].isDouble())
            child.setProperty (kValue, safe, nullptr);
    }
}

juce::ValueTree HalcyraProcessor::parseState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || sizeInBytes > kMaxStateBytes
        || ! StateXmlScreen::isSafeToParse (data, sizeInBytes))
        return {};
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return {};
    return juce::ValueTree::fromXml (*xml);
}

void HalcyraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto root = parseState (data, sizeInBytes);
    if (! root.isValid())
        return;

    const juce::ScopedLock lock (stateLock);
    if (shuttingDown)
        return;
    // A program change still waiting for its mute, or a twin-delay seed still waiting for the
    // message thread, would overwrite the restored settings.
    cancelPendingProgramChange();
    dropTwinDelaySeed();
    const int previousProgram = currentProgram.load();
    const int n = getNumPrograms();
    const int program = resolveProgram (intProperty (root, kCurrentProgram, currentProgram.load()),
                                        intProperty (root, kProgramRow, -1), n);
    migrate (root);

    // Machine slots, visited from the last child so that the first of two for one slot wins.
    machineState[0] = juce::ValueTree();
    machineState[1] = juce::ValueTree();
    for (int i = root.getNumChildren(); --i >= 0;)
    {
        auto child = root.getChild (i);
        if (! child.hasType (kMachineSlot))
            continue;
        const int slot = intProperty (child, kSlot, 0) > 0 ? 1 : 0;
        machineProgram[slot] = resolveProgram (intProperty (child, kSlotProgram, 0), intProperty (child, kSlotRow, -1), n);
        machineEngineOverride[slot] = clampOverride (intProperty (child, kEngineOverride, -1));
        if (child.getNumChildren() > 0)
        {
            machineState[slot] = child.getChild (0).createCopy();
            sanitiseParameterValues (machineState[slot]);
        }
        machineUsed[slot] = true;
        root.removeChild (i, nullptr);
    }

    activeMachine = intProperty (root, kActiveMachine, 0) > 0 ? 1 : 0;
    pendingMachine = activeMachine;
    const int override = clampOverride (intProperty (root, kEngineOverride, -1));
    crossfadeFromLevelDb = apvts.getRawParameterValue ("lev")->load() + levelTrimDb.load();

    for (const auto& name : { kCurrentProgram, kProgramRow, kModeVersion, kCharacterVersion, kActiveMachine, kEngineOverride })
        root.removeProperty (name, nullptr);
    sanitiseParameterValues (root);
    apvts.replaceState (root);
    applyProgramVoicing (program);
    engineOverride = override;

    for (int slot = 0; slot < 2; ++slot)
        if (! machineState[slot].isValid())
            captureMachine (slot);
    syncMachineParam();
    loadedState = apvts.copyState();
    restoredSettingsLive = true;
    announceValuesToHostNextBlock();
    if (program != previousProgram)
        notifyHostOfProgramChange();
}

void HalcyraProcessor::announceValuesToHostNextBlock()
{
    if (wrapperType != wrapperType_Undefined && wrapperType != wrapperType_Standalone)
        announceValuesNextBlock = true;
}

void HalcyraProcessor::notifyHostOfProgramChange()
{
    if (juce::MessageManager::existsAndIsCurrentThread() && ! shuttingDown.load())
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

float HalcyraProcessor::getLoadedDefault (const juce::String& parameterId, float fallback) const
{
    const juce::ScopedLock lock (stateLock);
    if (! loadedState.isValid())
        return fallback;
    for (const auto& child : loadedState)
        if (child.hasType (kParam) && child[kId].toString() == parameterId)
            return child.hasProperty (kValue) ? (float) child[kValue] : fallback;
    return fallback;
}
