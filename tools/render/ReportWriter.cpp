/*
 * Renders the impulse response of a processor set up as the user asked, with the wet signal alone,
 * and writes a decay report plus a PNG picture beside it. checkReportTarget runs before any
 * rendering and rejects targets that would clash with the picture, with folders or with the render
 * jobs' files. writeDecayReport applies the setup, renders, analyses, and writes the report first
 * and the picture second. reportPictureFile is the one rule both use to place the picture.
 */
#include "ReportWriter.h"

#include "AudioFiles.h"
#include "DecayReport.h"
#include "ImpulseResponse.h"
#include "ParameterSetter.h"
#include "ReportFormat.h"
#include "ReportPlot.h"
#include "MagnitudeResponse.h"

#include "processor/ParameterIds.h"

juce::File reportPictureFile (const juce::File& report)
{
    return report.withFileExtension ("png");
}

juce::String checkReportTarget (const juce::File& report, const RenderPlan& plan)
{
    const auto picture = reportPictureFile (report);
    // A .png report would share its path with its own picture: "out.png" gives picture "out.png".
    if (report.hasFileExtension ("png"))
        return "the report cannot be a .png file: its picture is written under the report's name with .png";
    if (! report.getParentDirectory().isDirectory())
        return "report folder does not exist: " + report.getParentDirectory().getFullPathName();
    // Both the report and its picture are checked, so "a.txt" also tests "a.png" against folders
    // and every job.
    for (const auto& target : { report, picture })
    {
        if (target.isDirectory())
            return "cannot write the report: " + target.getFullPathName() + " is a folder";
        for (const auto& job : plan.jobs)
            if (target == job.input || target == job.output)
                return "the report would overwrite " + target.getFullPathName();
    }
    return {};
}

juce::String writeDecayReport (const juce::File& report, const ProcessorSetup& setup, double sampleRate, int blockSize)
{
    // The wet signal alone, without the system noise that would hide the end of the tail.
    const juce::String wetOnly[] = { juce::String (pid::solo) + "=on", juce::String (pid::noise) + "=off" };
    // The user's setup is applied first, so the wet-only settings after it override whatever the
    // state file or settings chose for solo and noise.
    HalcyraProcessor processor;
    if (auto error = applyProcessorSetup (processor, setup); error.isNotEmpty())
        return error;
    for (const auto& setting : wetOnly)
        if (auto error = applySetting (processor, setting); error.isNotEmpty())
            return error;
    // The bus layout must be fixed at two in and two out before prepareToPlay, since the impulse
    // goes into both inputs.
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    const auto ir = decayreport::renderImpulseResponse (processor, sampleRate, blockSize);
    processor.releaseResources();

    decayreport::ReportHeader header;
    header.program = processor.getCurrentProgram();
    header.programName = processor.getProgramName (header.program);
    header.stateFile = setup.stateFile;
    header.settings = setup.settings;
    header.signal = "wet only (Wet Solo on, system noise off); an impulse of height 1 into both inputs";
    header.reachedFloor = ir.reachedFloor;

    const auto analysis = decayreport::analyseDecay (ir.samples, sampleRate);
    // The format follows only the report's extension; anything other than .json gets the text
    // form.
    const auto text = report.hasFileExtension ("json") ? decayreport::reportAsJson (analysis, header)
                                                       : decayreport::reportAsText (analysis, header);
    // The title ends with the rate rounded to whole hertz, so 44100.4 gives ", wet only, 44100
    // Hz".
    const auto picture = decayreport::drawReportPlot (analysis, decayreport::magnitudeResponse (ir.samples, sampleRate),
                                                      decayreport::reportTitle (header) + ", wet only, "
                                                          + juce::String (juce::roundToInt (sampleRate)) + " Hz");

    // The byte count from getNumBytesAsUTF8 leaves out the terminating null, so the file holds
    // just the text.
    if (auto error = writeBytesAtomically (report, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        error.isNotEmpty())
        return error;
    if (auto error = writeBytesAtomically (reportPictureFile (report), decayreport::encodePng (picture));
        error.isNotEmpty())
    {
        // If the picture cannot be written, the report just written is deleted so it is not left
        // without its picture.
        report.deleteFile();
        return error;
    }
    return {};
}
