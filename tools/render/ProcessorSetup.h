#pragma once

#include "RenderOptions.h"

#include "processor/HalcyraProcessor.h"

// What every processor of a run is set to: a saved state (read once), a program, then settings.
struct ProcessorSetup
{
    juce::MemoryBlock state; // empty when no state is restored
    juce::String stateFile;  // as given on the command line
    std::optional<int> program;
    juce::StringArray settings;
};

// Reads and checks the state file. Returns an error message (empty on success).
juce::String loadProcessorSetup (const RenderOptions& options, const juce::File& cwd, ProcessorSetup& setup);

// State, program and settings, in that order. Returns an error message (empty on success).
juce::String applyProcessorSetup (HalcyraProcessor& processor, const ProcessorSetup& setup);

// One line per factory program: number, bank, name.
juce::String listPrograms (HalcyraProcessor& processor);
