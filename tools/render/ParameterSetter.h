#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets one parameter from "ID=VALUE". A plain number is taken in the parameter's own units
// and must lie in its range; other text is read the way the parameter reads typed text.
// Returns an error message (empty on success).
juce::String applySetting (juce::AudioProcessor& processor, const juce::String& setting);

// One line per parameter: id, name, range, default, current text.
juce::String describeParameters (juce::AudioProcessor& processor);
