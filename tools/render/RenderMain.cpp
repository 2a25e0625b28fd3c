// velmora-render: renders audio files through the plug-in's processor and measures its decay.
#include "AudioFiles.h"
#include "BatchRender.h"
#include "ParameterSetter.h"
#include "ProcessorSetup.h"
#include "RenderOptions.h"
#include "RenderPlan.h"
#include "ReportWriter.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
// Status for every failure that is not an interruption, including bad files and settings.
constexpr int kUsageError = 2;
constexpr int kInterrupted = 130; // the shell's status for a process ended by Ctrl-C
// Sample rate of a report made without input files.
constexpr double kReportRate = 48000.0;

// Set by Ctrl-C or a termination request: the renders stop between blocks and write nothing more.
std::atomic<bool> stopRequested { false };

// The handler only stores the flag; it does no I/O or allocation.
void requestStop (int)
{
    stopRequested = true;
}

// A second signal ends the program at once (the handler resets itself).
void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestStop;
    action.sa_flags = SA_RESETHAND;
    // With an empty mask, no other signals are blocked while the handler runs.
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

// Returns the status so that callers can write return fail (...).
int fail (const juce::String& message, int status = kUsageError)
{
    std::fprintf (stderr, "velmora-render: error: %s\n", message.toRawUTF8());
    return status;
}
} // namespace

int main (int argc, char* argv[])
{
    // Handlers go in first, so a stop requested during setup is still seen by the batch or by the
    // check after the report.
    catchStopSignals();
    // Keeps JUCE's GUI runtime, including its message manager, alive for all of main, around every
    // processor and drawing below.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    if (auto error = parseRenderOptions (args, options); error.isNotEmpty())
        return fail (error);
    // Help is checked before version, and both before any file is opened; parseRenderOptions skips
    // the path checks when either is asked for.
    if (options.showHelp)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }
    if (options.showVersion)
    {
        std::printf ("velmora-render %s\n", JucePlugin_VersionString);
        return 0;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    ProcessorSetup setup;
    // Listing builds one processor with the full setup applied, so the current texts reflect
    // --state, --program and --set; when both listings are asked for, only the parameters are
    // printed.
    if (options.listParams || options.listPrograms)
    {
        auto processor = std::make_unique<HalcyraProcessor>();
        if (auto error = loadProcessorSetup (options, cwd, setup); error.isNotEmpty())
            return fail (error);
        if (auto error = applyProcessorSetup (*processor, setup); error.isNotEmpty())
            return fail (error);
        std::printf ("%s", (options.listParams ? describeParameters (*processor) : listPrograms (*processor)).toRawUTF8());
        return 0;
    }

    // Everything is checked before the first file is written.
    RenderPlan plan;
    // With no paths the plan comes back empty and the run makes only a report.
    if (auto error = planRenders (options.paths, cwd, plan); error.isNotEmpty())
        return fail (error);
    if (auto error = loadProcessorSetup (options, cwd, setup); error.isNotEmpty())
        return fail (error);
    // Rate and channel count come from the first input; a report-only run uses 48 kHz stereo.
    const double rate = plan.jobs.empty() ? kReportRate : plan.jobs.front().info.sampleRate;
    const int channels = plan.jobs.empty() ? 2 : plan.jobs.front().info.channels;
    // Applying the setup to a throwaway processor makes a bad program or setting fail before any
    // output is written.
    auto reference = std::make_unique<HalcyraProcessor>();
    if (auto error = applyProcessorSetup (*reference, setup); error.isNotEmpty())
        return fail (error);
    // A default juce::File marks "no report" here and in the checks below.
    const auto report = options.reportPath.isEmpty() ? juce::File() : cwd.getChildFile (options.reportPath);
    if (report != juce::File())
        if (auto error = checkReportTarget (report, plan); error.isNotEmpty())
            return fail (error);
    if (auto error = createOutputFolder (plan); error.isNotEmpty())
        return fail (error);

    if (options.stateOut.isNotEmpty())
    {
        // The processor is given the run's layout, rate and block size and prepared before its
        // state is taken.
        reference->setPlayConfigDetails (channels, 2, rate, options.blockSize);
        reference->prepareToPlay (rate, options.blockSize);
        juce::MemoryBlock state;
        reference->getStateInformation (state);
        if (auto error = writeBytesAtomically (cwd.getChildFile (options.stateOut), state); error.isNotEmpty())
            return fail (error);
    }
    // Freed before rendering; the report and batch build their own processors from setup.
    reference.reset();

    if (report != juce::File())
    {
        if (auto error = writeDecayReport (report, setup, rate, options.blockSize); error.isNotEmpty())
            return fail (error);
        if (! options.quiet)
            std::printf ("wrote %s and %s\n", report.getFullPathName().toRawUTF8(),
                         reportPictureFile (report).getFullPathName().toRawUTF8());
    }
    // A report-only run ends here, with status 130 if a stop arrived while the report was made.
    if (plan.jobs.empty())
        return stopRequested ? fail ("interrupted", kInterrupted) : 0;

    BatchSettings batch;
    batch.setup = setup;
    batch.tailSeconds = options.tailSeconds;
    batch.blockSize = options.blockSize;
    batch.floatOutput = options.floatOutput;
    batch.jobs = options.jobs;
    // The bar is shown only when stderr is a terminal and --quiet is not given.
    batch.progress = ! options.quiet && isatty (fileno (stderr));
    std::vector<RenderedFile> written;
    // written collects finished files, so an interrupted run can say how many it wrote, e.g. error
    // + " (3 of 10 files written)".
    const auto error = renderBatch (plan.jobs, batch, stopRequested, written);
    if (error.isNotEmpty())
        return fail (stopRequested ? error + " (" + juce::String ((int) written.size()) + " of "
                                         + juce::String ((int) plan.jobs.size()) + " files written)"
                                   : error,
                     stopRequested ? kInterrupted : kUsageError);
    // Lines are printed only after the whole batch succeeded.
    if (! options.quiet)
        for (const auto& file : written)
            std::printf ("wrote %s (%.2f s, %d Hz, %s)\n", file.output.getFullPathName().toRawUTF8(), file.seconds,
                         (int) file.sampleRate, options.floatOutput ? "32-bit float" : "24-bit");
    return 0;
}
