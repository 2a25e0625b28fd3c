#pragma once

#include <juce_core/juce_core.h>

// What each parameter does, in a sentence, and which engines and modes hear it: the part of the
// parameter reference that the parameter objects themselves do not carry.
struct ParameterNote
{
    juce::String what;
    juce::String actsOn;
};

// The note of a parameter id; empty (what and actsOn) for an id without one.
ParameterNote parameterNote (const juce::String& id);
