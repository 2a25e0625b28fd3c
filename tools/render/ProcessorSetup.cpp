/*
 * Reads the run's saved state, program and settings once into a ProcessorSetup, then applies that
 * setup to a processor. loadProcessorSetup must run first: it copies the options and loads and
 * checks the state file's bytes. applyProcessorSetup then restores the state, loads the program
 * and applies the settings in that order, and stops at the first error. The same setup can be
 * applied to more than one processor, as main does for its reference processor and the batch.
 * listPrograms prints the programs that have names.
 */
#include "ProcessorSetup.h"

#include "ParameterSetter.h"

juce::String loadProcessorSetup (const RenderOptions& options, const juce::File& cwd, ProcessorSetup& setup)
{
    setup.program = options.program;
    setup.settings = options.settings;
    setup.stateFile = options.stateIn;
    // With no state file the state block stays empty, which applyProcessorSetup reads as "restore
    // nothing".
    if (options.stateIn.isEmpty())
        return {};
    const auto file = cwd.getChildFile (options.stateIn);
    if (! file.existsAsFile() || ! file.loadFileAsData (setup.state))
        return "cannot read state file " + file.getFullPathName();
    // The bytes are parsed once here, so a file that is not a plug-in state fails before any
    // processor is built or file written.
    if (! HalcyraProcessor::parseState (setup.state.getData(), (int) setup.state.getSize()).isValid())
        return "not a saved plug-in state: " + file.getFullPathName();
    return {};
}

juce::String applyProcessorSetup (HalcyraProcessor& processor, const ProcessorSetup& setup)
{
    // State goes first, so the program and settings below override what it restored.
    if (! setup.state.isEmpty())
        processor.setStateInformation (setup.state.getData(), (int) setup.state.getSize());
    if (setup.program.has_value())
    {
        const int n = *setup.program;
        // Rejects numbers outside 0 to getNumPrograms() - 1 and empty slots; with 32 programs, 32
        // is refused.
        if (n < 0 || n >= processor.getNumPrograms() || processor.isProgramEmpty (n))
            return "program " + juce::String (n) + " does not exist (see --list-programs)";
        processor.setCurrentProgram (n);
    }
    // Settings are applied in command-line order, so a later setting of the same id wins.
    for (const auto& setting : setup.settings)
    {
        if (auto error = applySetting (processor, setting); error.isNotEmpty())
            return error;
        // A machine switch arrives as an asynchronous update, and no message loop runs here:
        // deliver it now, so that the settings after it land on the machine switched to.
        processor.handleUpdateNowIfNeeded();
    }
    return {};
}

juce::String listPrograms (HalcyraProcessor& processor)
{
    juce::String out;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto name = processor.getProgramName (i);
        // Nameless programs are left out, but the numbers printed are still the indices that
        // --program takes.
        if (name.isEmpty())
            continue;
        out << i << "\t" << processor.getBankName (i) << "\t" << name << "\n";
    }
    return out;
}
