#pragma once

#include "ProcessorSetup.h"
#include "RenderPlan.h"

// Where the picture of a report goes: the report's name with .png.
juce::File reportPictureFile (const juce::File& report);

// Checks that the report and its picture can be written and overwrite none of the renders'
// files, before anything is rendered. Returns an error message (empty on success).
juce::String checkReportTarget (const juce::File& report, const RenderPlan& plan);

// Renders the wet impulse response of a processor set up as given, measures its decay and writes
// the report (JSON when the name ends in .json, else text) and its picture, each under a
// temporary name first. Returns an error message (empty on success).
juce::String writeDecayReport (const juce::File& report, const ProcessorSetup& setup, double sampleRate, int blockSize);
