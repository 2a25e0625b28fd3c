#pragma once

#include <juce_core/juce_core.h>

// The factory programs by bank: engine, the main settings each writes, its measured decay at
// 500 Hz, 1 kHz and 4 kHz, and its cost from the CPU table (docs/cpu-table.md, given as text).
// Empty, with error set, when the CPU table lacks a program.
juce::String programsPage (const juce::String& cpuTable, juce::String& error);
