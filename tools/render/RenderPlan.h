#pragma once

#include "AudioFiles.h"

#include <vector>

// One file to render: where it comes from and where it goes.
struct RenderJob
{
    juce::File input, output;
    AudioFileInfo info;
};

// What the paths on the command line ask for, checked before anything is rendered.
struct RenderPlan
{
    bool batch = false;
    juce::File outputFolder; // of a batch
    std::vector<RenderJob> jobs;
};

// Two paths are an input file and an output file, unless the second is an existing folder or
// ends in '/', or the first is a folder; otherwise the last path is an output folder and the
// others are input files or folders (their WAV and AIFF files, sorted by name). Every input is
// opened and checked here; nothing is written. Returns an error message (empty on success).
juce::String planRenders (const juce::StringArray& paths, const juce::File& cwd, RenderPlan& plan);

// Creates a batch's output folder if it is missing. Returns an error message (empty on success).
juce::String createOutputFolder (const RenderPlan& plan);
