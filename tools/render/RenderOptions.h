#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Everything the command line asks for, parsed and checked before any audio is touched.
struct RenderOptions
{
    static constexpr int kMaxJobs = 64;

    juce::StringArray paths; // inputs then the output, as given
    juce::StringArray settings; // "ID=VALUE" in the order given
    std::optional<int> program;
    juce::String stateIn, stateOut;
    juce::String reportPath;
    std::optional<double> tailSeconds;
    int blockSize = 512;
    int jobs = 0; // 0: one per core
    bool floatOutput = false;
    bool quiet = false;
    bool listParams = false;
    bool listPrograms = false;
    bool showHelp = false;
    bool showVersion = false;
};

// Returns an error message (empty on success).
juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& options);

juce::String renderUsage();
