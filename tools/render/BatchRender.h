#pragma once

#include "ProcessorSetup.h"
#include "RenderPlan.h"

#include <atomic>

struct BatchSettings
{
    ProcessorSetup setup;
    std::optional<double> tailSeconds; // default: the tail the prepared processor reports
    int blockSize = 512;
    bool floatOutput = false;
    int jobs = 1;
    bool progress = false; // draw a bar on stderr when the whole batch lasts long enough
};

struct RenderedFile
{
    juce::File output;
    double seconds = 0.0, sampleRate = 0.0;
};

// Renders the jobs, up to settings.jobs at once, each on its own thread through a fresh processor
// made and set on this thread, so that every output is the same whatever the number of jobs.
// Stops starting jobs at the first error or once stop is set (running ones are abandoned and write
// nothing). Returns an error message (empty on success); written lists the files in job order.
juce::String renderBatch (const std::vector<RenderJob>& jobs, const BatchSettings& settings,
                          const std::atomic<bool>& stop, std::vector<RenderedFile>& written);
