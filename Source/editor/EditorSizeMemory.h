#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's per-user memory of editor window sizes.
namespace zv
{
// The maker-wide settings file ("ui.settings" in the folder "Zorvane" of the user's application
// data), created on first use and written by the framework 2 s after a change and at exit.
juce::PropertiesFile& uiSettings();

// Stores the editor's size under key + " width" / " height", unless it is not positive, the key is
// empty or the size lies outside the editor's constrainer limits.
template <typename Editor>
void rememberEditorSize (Editor& editor, const juce::String& key, juce::PropertiesFile& settings)
{
    const int w = editor.getWidth(), h = editor.getHeight();
    if (w <= 0 || h <= 0 || key.isEmpty())
        return;
    if (auto* c = editor.getConstrainer())
        if (w < c->getMinimumWidth() || w > c->getMaximumWidth() || h < c->getMinimumHeight()
            || h > c->getMaximumHeight())
            return;
    settings.setValue (key + " width", w);
    settings.setValue (key + " height", h);
}

// Sets the editor to its remembered size (both values at least 1), else to the default, corrected
// by its constrainer to the limits and aspect ratio.
template <typename Editor>
void restoreEditorSize (Editor& editor, const juce::String& key, int defaultWidth, int defaultHeight,
                        juce::PropertiesFile& settings)
{
    int w = defaultWidth, h = defaultHeight;
    if (key.isNotEmpty())
    {
        const int storedW = settings.getIntValue (key + " width", 0);
        const int storedH = settings.getIntValue (key + " height", 0);
        if (storedW >= 1 && storedH >= 1)
        {
            w = storedW;
            h = storedH;
        }
    }
    if (auto* c = editor.getConstrainer())
    {
        constexpr int kNoLimit = 0x3fffffff;
        juce::Rectangle<int> bounds (0, 0, w, h);
        c->checkBounds (bounds, bounds, { 0, 0, kNoLimit, kNoLimit }, false, false, true, true);
        w = bounds.getWidth();
        h = bounds.getHeight();
    }
    editor.setSize (w, h);
}

template <typename Editor>
void rememberEditorSize (Editor& editor, const juce::String& key)
{
    rememberEditorSize (editor, key, uiSettings());
}

template <typename Editor>
void restoreEditorSize (Editor& editor, const juce::String& key, int defaultWidth, int defaultHeight)
{
    restoreEditorSize (editor, key, defaultWidth, defaultHeight, uiSettings());
}
} // namespace zv
