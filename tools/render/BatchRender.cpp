/*
 * Renders audio jobs through processors on worker threads, with the calling thread as the
 * scheduler. renderBatch first sizes every job with countFrames so the progress bar knows the
 * total, then keeps up to settings.jobs Task objects running, each holding a processor set up on
 * the calling thread and a thread that runs renderJob. Workers share only the abandon flag and the
 * framesDone counter. The calling thread polls each task's finished flag, joins finished threads,
 * collects results by job index, and raises abandon on any error or on stop, which makes running
 * workers return before writing.
 */
#include "BatchRender.h"

#include "ProgressBar.h"

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <thread>

namespace
{
// How often the waiting thread looks for finished jobs and redraws the bar.
constexpr auto kPollInterval = std::chrono::milliseconds (10);
// Renders shorter than this in all draw no bar.
constexpr double kBarFromSeconds = 5.0;

// The worker writes error, result and abandoned and then sets finished. The scheduler reads them
// only after seeing finished and joining, so these fields need no atomics.
struct Task
{
    size_t index = 0;
    std::unique_ptr<HalcyraProcessor> processor;
    std::thread thread;
    std::atomic<bool> finished { false };
    // Set when the worker left because abandon was raised; such a task carries neither an error
    // nor a result.
    bool abandoned = false;
    juce::String error;
    RenderedFile result;
};

// Frames of input plus tail for each job; the tail is what a processor set up and prepared as
// the job's will report, asked once per sample rate.
juce::String countFrames (const std::vector<RenderJob>& jobs, const BatchSettings& settings,
                          std::vector<juce::int64>& frames)
{
    // The tail is cached per sample rate, so three jobs at 48000 Hz need one probing processor,
    // while jobs at 44100 and 48000 Hz need two.
    std::map<double, double> tailAtRate;
    for (const auto& job : jobs)
    {
        const double rate = job.info.sampleRate;
        if (tailAtRate.count (rate) == 0)
        {
            double tail = settings.tailSeconds.value_or (0.0);
            // An explicit tailSeconds skips the probe entirely.
            if (! settings.tailSeconds)
            {
                HalcyraProcessor processor;
                if (auto error = applyProcessorSetup (processor, settings.setup); error.isNotEmpty())
                    return error;
                processor.setPlayConfigDetails (job.info.channels, 2, rate, settings.blockSize);
                processor.prepareToPlay (rate, settings.blockSize);
                tail = processor.getTailLengthSeconds();
            }
            tailAtRate[rate] = tail;
        }
        // Example: 10 s at 48000 Hz with a 2.5 s tail gives 480000 + 120000 = 600000 frames. The
        // limit exists because juce::AudioBuffer sizes are int.
        const auto total = job.info.lengthInSamples + (juce::int64) std::ceil (tailAtRate[rate] * rate);
        if (total > (juce::int64) std::numeric_limits<int>::max())
            return "render would be too long: " + job.input.getFullPathName();
        // frames[i] belongs to jobs[i]; renderBatch indexes both together.
        frames.push_back (total);
    }
    return {};
}

// One job on its own thread; the processor is set up already.
void renderJob (const RenderJob& job, const BatchSettings& settings, Task& task, const std::atomic<bool>& stop,
                std::atomic<juce::int64>& framesDone)
{
    LoadedAudio input;
    if (auto error = readAudioFile (job.input, input); error.isNotEmpty())
    {
        task.error = error;
        return;
    }
    auto& processor = *task.processor;
    const int inputChannels = input.samples.getNumChannels();
    processor.setPlayConfigDetails (inputChannels, 2, input.sampleRate, settings.blockSize);
    processor.prepareToPlay (input.sampleRate, settings.blockSize);

    // The tail is taken again from this job's own prepared processor rather than from countFrames.
    const double tail = settings.tailSeconds.value_or (processor.getTailLengthSeconds());
    const juce::int64 inputLength = input.samples.getNumSamples();
    const juce::int64 total = inputLength + (juce::int64) std::ceil (tail * input.sampleRate);
    if (total > (juce::int64) std::numeric_limits<int>::max())
    {
        task.error = "render would be too long";
        return;
    }

    // The whole output is allocated up front; a failed allocation throws std::bad_alloc, which the
    // thread lambda turns into an error.
    juce::AudioBuffer<float> output (2, (int) total);
    juce::AudioBuffer<float> block (2, settings.blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 pos = 0; pos < total; pos += settings.blockSize)
    {
        // The flag passed here is the batch's abandon flag, checked once per block, so a failure
        // elsewhere or a user stop ends this job within one block and no file is written.
        if (stop.load())
        {
            task.abandoned = true;
            return;
        }
        // Example: blockSize 512 and total 1300 give blocks of 512, 512 and 276.
        const int n = (int) std::min ((juce::int64) settings.blockSize, total - pos);
        block.setSize (2, n, false, false, true);
        // Clearing keeps the tail silent past the end of the input, and keeps the second channel
        // silent when the input is mono. Example: inputLength 1000 at pos 512 copies 488 samples
        // and leaves 24 zeros.
        block.clear();
        for (int c = 0; c < inputChannels; ++c)
            if (pos < inputLength)
                block.copyFrom (c, 0, input.samples, c, (int) pos, (int) std::min ((juce::int64) n, inputLength - pos));
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, (int) pos, block, c, 0, n);
        // Summed across all workers; the scheduler reads it only for the bar.
        framesDone += n;
    }
    processor.releaseResources();

    if (auto error = writeWavAtomically (job.output, output, input.sampleRate, settings.floatOutput);
        error.isNotEmpty())
    {
        task.error = error;
        return;
    }
    // seconds includes the tail.
    task.result = { job.output, (double) total / input.sampleRate, input.sampleRate };
}
} // namespace

juce::String renderBatch (const std::vector<RenderJob>& jobs, const BatchSettings& settings,
                          const std::atomic<bool>& stop, std::vector<RenderedFile>& written)
{
    std::vector<juce::int64> frames;
    // Every job is sized before any thread starts, so a failed probe or an overlong job stops the
    // batch before anything is rendered.
    if (auto error = countFrames (jobs, settings, frames); error.isNotEmpty())
        return error;
    juce::int64 totalFrames = 0;
    double totalSeconds = 0.0;
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        totalFrames += frames[i];
        totalSeconds += (double) frames[i] / jobs[i].info.sampleRate;
    }
    // The bar is drawn only when it was requested and the batch, tails included, lasts more than
    // kBarFromSeconds.
    ProgressBar progress (settings.progress && totalSeconds > kBarFromSeconds);

    // Any job's failure abandons the others.
    std::atomic<bool> abandon { false };
    std::atomic<juce::int64> framesDone { 0 };
    std::vector<std::unique_ptr<Task>> running;
    // Results are indexed by job, so written keeps job order whatever order tasks finish in.
    std::vector<std::optional<RenderedFile>> results (jobs.size());
    juce::String firstError;
    size_t next = 0;

    for (;;)
    {
        while (! abandon.load() && ! stop.load() && running.size() < (size_t) settings.jobs && next < jobs.size())
        {
            auto task = std::make_unique<Task>();
            task->index = next;
            task->processor = std::make_unique<HalcyraProcessor>();
            // A setup failure stops new starts; the loop below still drains the tasks already
            // running.
            if (auto error = applyProcessorSetup (*task->processor, settings.setup); error.isNotEmpty())
            {
                firstError = error;
                abandon = true;
                break;
            }
            // The lambda keeps a raw pointer; the unique_ptr in running keeps the Task alive until
            // after join.
            task->thread = std::thread (
                [&jobs, &settings, &abandon, &framesDone, t = task.get()]
                {
                    try
                    {
                        renderJob (jobs[t->index], settings, *t, abandon, framesDone);
                    }
                    catch (const std::bad_alloc&)
                    {
                        // Catching bad_alloc lets finished still be set, so the scheduler can join
                        // this thread.
                        t->error = "not enough memory to render " + jobs[t->index].input.getFullPathName();
                    }
                    t->finished = true;
                });
            running.push_back (std::move (task));
            ++next;
        }
        // Workers watch only abandon, so stop is copied into it.
        if (stop.load())
            abandon = true;
        // The loop ends only once nothing is running, which means every thread has been joined
        // before returning.
        if (running.empty())
            break;

        std::this_thread::sleep_for (kPollInterval);
        progress.update (framesDone.load(), totalFrames);
        for (auto it = running.begin(); it != running.end();)
        {
            auto& task = **it;
            if (! task.finished.load())
            {
                ++it;
                continue;
            }
            // Joining before erase keeps the Task alive while its thread might still touch it.
            task.thread.join();
            // The first error by finishing order is the one reported.
            if (task.error.isNotEmpty() && firstError.isEmpty())
                firstError = task.error;
            if (task.error.isNotEmpty())
                abandon = true;
            else if (! task.abandoned)
                results[task.index] = task.result;
            it = running.erase (it); // the processor goes on this thread, where it was made
        }
    }
    // The final update only fills the bar on a run that was not interrupted.
    if (firstError.isEmpty() && ! stop.load())
        progress.update (framesDone.load(), totalFrames);
    progress.finish();

    for (const auto& r : results)
        if (r.has_value())
            written.push_back (*r);
    if (firstError.isNotEmpty())
        return firstError;
    if (stop.load())
        return "interrupted";
    return {};
}
