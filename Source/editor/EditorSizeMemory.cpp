/*
 * Builds one shared settings file as a function-local static on first call, so every editor-size
 * helper reads and writes the same file, saved as XML two seconds after a change.
 */
#include "editor/EditorSizeMemory.h"

namespace zv
{
juce::PropertiesFile& uiSettings()
{
    static juce::PropertiesFile settings ([] {
        juce::PropertiesFile::Options options;
        options.applicationName = "ui";
        options.filenameSuffix = "settings";
        options.folderName = "Zorvane";
        options.osxLibrarySubFolder = "Application Support";
        options.millisecondsBeforeSaving = 2000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }());
    return settings;
}
} // namespace zv
