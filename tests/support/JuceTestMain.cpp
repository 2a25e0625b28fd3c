// Test entry point for suites that need JUCE's message manager (timers, async updates).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
// Outside a JUCE application JUCE keeps Xlib's default error handler, which ends the process on
// the first error. A window made on a display without a window manager raises harmless ones: its
// properties name atoms that only a window manager creates. This handler lets them pass.
void installLenientXErrorHandler()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;
    juce::Desktop::getInstance(); // opens the display, loading the library JUCE draws with
    static juce::DynamicLibrary x11;
    if (! x11.open ("libX11.so.6"))
        return;
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* setHandler = reinterpret_cast<SetHandler> (x11.getFunction ("XSetErrorHandler")))
        setHandler ([] (void*, void*) { return 0; });
}
} // namespace

int main (int argc, char** argv)
{
    // Editors remember their window size in the user's home: tests keep theirs in a folder of
    // their own instead of touching the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velmora-test-home-" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    installLenientXErrorHandler();
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
