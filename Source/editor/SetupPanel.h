#pragma once

#include "editor/MinDurationButton.h"
#include "editor/PanelButtons.h"
#include "editor/ZodiLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The card the gear opens over the editor: input and output gain faders for each side with a
// link toggle per pair, and keys for the reverb character and the system noise.
class SetupPanel : public juce::Component
{
public:
    // One gain fader with its legend and value window.
    struct Col
    {
        juce::String label, paramId;
        juce::Rectangle<int> labelArea;
        juce::Slider slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    SetupPanel (juce::AudioProcessorValueTreeState&, ZodiLookAndFeel&);
    ~SetupPanel() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // Whether pair 0 (inputs) or 1 (outputs) is linked; a state that never stored it is linked.
    bool linkedFlag (int pair) const;
    // Sets the keys and link toggles from the parameters and the state, without notifications.
    void sync();

    juce::AudioProcessorValueTreeState& apvts;
    ZodiLookAndFeel& lnf;
    std::vector<std::unique_ptr<Col>> cols;
    std::vector<std::unique_ptr<MinDurationButton>> characterButtons;
    std::unique_ptr<MinDurationButton> noiseButton;
    std::vector<std::unique_ptr<LockButton>> linkButtons;
    bool linking = false;
    juce::Rectangle<int> titleArea;
    juce::Rectangle<float> buttonWell;

private:
    void linkChanged (int pair);
    void follow (int column);
    void chooseCharacter (int index);
    void toggleNoise();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupPanel)
};
