/*
 * Turns the command-line paths into a list of render jobs without writing anything. planRenders
 * decides between one input-to-output render and a batch into an output folder, expands input
 * folders into their sorted audio files, maps each input to its .wav output name and probes every
 * input's format. createOutputFolder is called later, once all other checks have passed, and makes
 * a batch's folder only if it is missing.
 */
#include "RenderPlan.h"

#include <map>

namespace
{
bool isBatch (const juce::StringArray& paths, const juce::File& cwd)
{
    // planRenders calls this only with at least one path.
    const auto& last = paths[paths.size() - 1];
    // "in.wav out/" or three paths are a batch; "a.wav b.wav" is a single render unless b.wav is
    // an existing folder or a.wav is a folder.
    return paths.size() > 2 || last.endsWithChar ('/') || cwd.getChildFile (last).isDirectory()
           || cwd.getChildFile (paths[0]).isDirectory();
}

// The audio files directly in a folder, sorted by name; hidden files (such as half-written
// outputs of another run) are left out.
juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> found;
    // Not recursive: only files directly in the folder are considered.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (hasAudioExtension (f) && ! f.getFileName().startsWithChar ('.'))
            found.add (f);
    // Sorting by name makes the render order independent of the order the file system returns.
    std::sort (found.begin(), found.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName().compare (b.getFileName()) < 0; });
    return found;
}

juce::String planSingle (const juce::File& input, const juce::File& output, RenderPlan& plan)
{
    if (input == output)
        return "input and output are the same file";
    RenderJob job { input, output, {} };
    if (auto error = probeAudioFile (input, job.info); error.isNotEmpty())
        return error;
    // A single render does not make folders; the output's parent must already exist.
    if (! output.getParentDirectory().isDirectory())
        return "output folder does not exist: " + output.getParentDirectory().getFullPathName();
    plan.jobs.push_back (job);
    return {};
}

juce::String planBatch (const juce::StringArray& paths, const juce::File& cwd, RenderPlan& plan)
{
    plan.batch = true;
    // The folder may not exist yet; createOutputFolder makes it later.
    plan.outputFolder = cwd.getChildFile (paths[paths.size() - 1]);
    if (plan.outputFolder.existsAsFile())
        return "output folder is a file: " + plan.outputFolder.getFullPathName();

    juce::Array<juce::File> inputs;
    for (int i = 0; i < paths.size() - 1; ++i)
    {
        const auto path = cwd.getChildFile (paths[i]);
        // A path that is not a folder is taken as an input file as given, with no extension check;
        // probing below opens it.
        if (! path.isDirectory())
        {
            inputs.add (path);
            continue;
        }
        const auto found = audioFilesIn (path);
        if (found.isEmpty())
            return "no WAV or AIFF files in " + path.getFullPathName();
        inputs.addArray (found);
    }

    std::map<juce::String, juce::File> inputOfOutput;
    for (const auto& input : inputs)
    {
        // e.g. "take.aiff" becomes "take.wav" in the output folder, so "take.wav" and "take.aiff"
        // as inputs collide below.
        const auto output = plan.outputFolder.getChildFile (input.getFileNameWithoutExtension() + ".wav");
        // Catches an input that sits in the output folder and already has the .wav name it would
        // be written to.
        if (output == input)
            return "input and output are the same file: " + input.getFullPathName();
        // Keyed by full path, so the same output reached from two inputs is reported with both
        // inputs.
        const auto [earlier, isNew] = inputOfOutput.emplace (output.getFullPathName(), input);
        if (! isNew)
            return "two inputs would both be written to " + output.getFullPathName() + ": "
                   + earlier->second.getFullPathName() + " and " + input.getFullPathName();
        plan.jobs.push_back ({ input, output, {} });
    }
    // Probing runs only after every name is checked, so a clash is reported before any file is
    // opened; each probe fills the job's info.
    for (auto& job : plan.jobs)
        if (auto error = probeAudioFile (job.input, job.info); error.isNotEmpty())
            return error;
    return {};
}
} // namespace

juce::String planRenders (const juce::StringArray& paths, const juce::File& cwd, RenderPlan& plan)
{
    // The plan is reset, so no jobs from an earlier call remain.
    plan = {};
    if (paths.isEmpty())
        return {};
    if (isBatch (paths, cwd))
        return planBatch (paths, cwd, plan);
    return planSingle (cwd.getChildFile (paths[0]), cwd.getChildFile (paths[1]), plan);
}

juce::String createOutputFolder (const RenderPlan& plan)
{
    // A single render has no folder to make, and an existing folder is left as it is.
    if (! plan.batch || plan.outputFolder.isDirectory())
        return {};
    if (! plan.outputFolder.createDirectory())
        return "cannot create the output folder " + plan.outputFolder.getFullPathName();
    return {};
}
