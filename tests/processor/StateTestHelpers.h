#pragma once

#include "support/BufferChecks.h"
#include "support/ProcessorHarness.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Building saved states by hand and judging what a restore left behind.
namespace statetest
{
// Parameter children of a tree, "PARAM" with "id" and a real-unit "value".
inline juce::ValueTree param (const juce::String& id, const juce::var& value)
{
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", id, nullptr);
    child.setProperty ("value", value, nullptr);
    return child;
}

inline juce::ValueTree paramsTree (std::initializer_list<std::pair<const char*, juce::var>> values,
                                   const juce::Identifier& type = "PARAMS")
{
    juce::ValueTree tree (type);
    for (const auto& [id, value] : values)
        tree.appendChild (param (id, value), nullptr);
    return tree;
}

inline juce::ValueTree machineSlot (const juce::var& slot, const juce::ValueTree& settings)
{
    juce::ValueTree node ("MACHINE_AB");
    node.setProperty ("slot", slot, nullptr);
    if (settings.isValid())
        node.appendChild (settings, nullptr);
    return node;
}

inline juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline juce::MemoryBlock wrap (const juce::ValueTree& tree)
{
    return wrap (*tree.createXml());
}

// The framework's binary wrapping around any text, also text that no XmlElement could write.
// Checked against copyXmlToBinary by the bad-input test before it relies on it.
inline juce::MemoryBlock wrapText (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

inline std::string xmlText (const juce::MemoryBlock& wrapped)
{
    return std::string (static_cast<const char*> (wrapped.getData()) + 8, wrapped.getSize() - 9);
}

inline void restore (HalcyraProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock saved (HalcyraProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline std::vector<juce::RangedAudioParameter*> treeParameters (HalcyraProcessor& p)
{
    std::vector<juce::RangedAudioParameter*> result;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID != "machineAB")
                result.push_back (ranged);
    return result;
}

inline float raw (HalcyraProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

inline bool inRange (const juce::NormalisableRange<float>& range, double value)
{
    return std::isfinite (value) && value >= range.start && value <= range.end;
}

// A description of the first things found out of bounds after a restore, empty if none: every
// parameter finite and within its range, the program one of ours, the machine 0 or 1, engine
// overrides -1..2, and every value waiting in a machine slot within its parameter's range.
inline std::string insaneParts (HalcyraProcessor& p)
{
    std::string problems;
    auto note = [&problems] (const juce::String& text) {
        if (problems.size() < 400)
            problems += text.toStdString() + "; ";
    };
    for (auto* parameter : treeParameters (p))
    {
        const auto& range = parameter->getNormalisableRange();
        const float value = raw (p, parameter->paramID);
        const float normalised = parameter->getValue();
        if (! inRange (range, value) || ! (normalised >= 0.0f && normalised <= 1.0f))
            note (parameter->paramID + " = " + juce::String (value) + " (normalised " + juce::String (normalised) + ")");
    }
    const int machineIndex = p.machineParam->getIndex();
    if (machineIndex != p.activeMachine)
        note ("machineAB index " + juce::String (machineIndex) + " on machine " + juce::String (p.activeMachine));
    if (p.currentProgram < 0 || p.currentProgram >= p.getNumPrograms())
        note ("program " + juce::String (p.currentProgram.load()));
    if (p.activeMachine != 0 && p.activeMachine != 1)
        note ("active machine " + juce::String (p.activeMachine));
    if (p.engineOverride < -1 || p.engineOverride > 2)
        note ("engine override " + juce::String (p.engineOverride.load()));
    for (int slot = 0; slot < 2; ++slot)
    {
        if (p.machineProgram[slot] < 0 || p.machineProgram[slot] >= p.getNumPrograms())
            note ("slot program " + juce::String (p.machineProgram[slot]));
        if (p.machineEngineOverride[slot] < -1 || p.machineEngineOverride[slot] > 2)
            note ("slot override " + juce::String (p.machineEngineOverride[slot]));
        // The framework connects a parameter to any child naming its id, whatever its type.
        for (const auto& child : p.machineState[slot])
            if (auto* parameter = p.apvts.getParameter (child["id"].toString()))
                if (child.hasProperty ("value") && ! inRange (parameter->getNormalisableRange(), (double) child["value"]))
                    note ("slot " + juce::String (slot) + " holds " + child["id"].toString() + " = "
                          + child["value"].toString());
    }
    return problems;
}

// Whether a block rendered now is finite throughout (noise in, so every engine has work).
inline bool rendersFinite (HalcyraProcessor& p, std::mt19937& rng, int samples = 512)
{
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> input (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            input.setSample (c, i, noise (rng));
    return bufferchecks::allFinite (harness::render (p, input, samples));
}
} // namespace statetest
