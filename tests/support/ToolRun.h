#pragma once

// Runs one of our command-line tools as a user would and collects what it printed.
#include <juce_core/juce_core.h>

struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

inline ToolRun runTool (const char* executable, const juce::StringArray& args, int timeoutMs = 120000)
{
    juce::StringArray command { executable };
    command.addArray (args);
    juce::ChildProcess child;
    ToolRun r;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (timeoutMs);
    r.exitCode = (int) child.getExitCode();
    return r;
}
