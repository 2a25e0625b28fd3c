/*
 * Keeps a key lit for at least kMinLitMs per press. The press edge lights it and stamps the time.
 * The release edge either darkens it at once or arms the timer for the rest, so a release 30 ms
 * after the press waits another 70 ms.
 */
#include "editor/MinDurationButton.h"

void MinDurationButton::buttonStateChanged()
{
    const bool down = isDown();
    if (down && ! wasDown)
    {
        // A new press cancels a timer left pending by a quick earlier release, so the key stays
        // lit through it.
        stopTimer();
        pressTimeMs = juce::Time::getMillisecondCounter();
        if (! lit)
        {
            lit = true;
            repaint();
        }
    }
    else if (! down && wasDown)
    {
        // Unsigned arithmetic keeps the elapsed time right across the counter's wrap.
        const juce::uint32 elapsed = juce::Time::getMillisecondCounter() - pressTimeMs;
        if (elapsed >= kMinLitMs)
        {
            lit = false;
            repaint();
        }
        else
            startTimer ((int) (kMinLitMs - elapsed));
    }
    wasDown = down;
}

void MinDurationButton::timerCallback()
{
    stopTimer();
    lit = false;
    repaint();
}
