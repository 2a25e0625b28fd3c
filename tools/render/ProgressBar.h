/*
 * Draws a text progress bar on stderr that is redrawn in place and only when the whole percentage
 * changes; call update as work proceeds and finish once at the end.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>

// A one-line bar on stderr: frames done over frames total.
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : enabled (enabled) {}

    void update (juce::int64 done, juce::int64 total)
    {
        if (! enabled || total <= 0)
            return;
        // The done count is capped at the total, and the 64-bit integer division rounds down, e.g.
        // 37 of 200 gives 3700 / 200 = 18 %.
        const int percent = (int) (100 * std::min (done, total) / total);
        // Skipping unchanged percentages limits output to at most 101 redraws, however many
        // updates arrive.
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        // 18 % of the 40-character width gives 720 / 100 = 7 '#' marks and 33 dots.
        const int filled = percent * kWidth / 100;
        // The leading carriage return moves back to the line start, so each draw overwrites the
        // last.
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (kWidth - filled), '.').c_str(), percent);
        std::fflush (stderr);
    }

    void finish()
    {
        // A newline is written only if a bar was drawn, so a disabled bar leaves stderr untouched.
        if (enabled && lastPercent >= 0)
            std::fprintf (stderr, "\n");
    }

private:
    static constexpr int kWidth = 40;
    bool enabled;
    // -1 means nothing drawn yet, so the first update always draws, even at 0 %.
    int lastPercent = -1;
};
