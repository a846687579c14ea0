#pragma once

#include "gui/Interface.h"
#include "gui/InterfaceEventSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

class FerrinAudioProcessor;

/**
    The plug-in's editor window: one interface built from the embedded template, with the
    plug-in's five elements (meter, led, switch, smallbutton, smalltoggle), the embedded fonts
    and the plug-in's look and feel. Every 16 ms it feeds the processor's six meter values and
    the floor set by "range" into the meters and the clip LED; the template's "presets" button
    opens the preset menu.

    Message thread only. The audio thread's meter values and raw "range" value are read with
    single atomic loads; the editor writes nothing the audio thread reads. Construction
    allocates (it builds the whole tree); a tick allocates nothing of its own.
*/
class FerrinAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer,
                                   public vf::gui::InterfaceEventSink
{
public:
    explicit FerrinAudioProcessorEditor (FerrinAudioProcessor&);
    ~FerrinAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Opens the preset menu for the button with ID "presets"; other buttons do nothing. */
    void buttonClicked (juce::Button*) override;

    /** Registers the plug-in's five elements on an interface: "meter", "led", "switch",
        "smallbutton" and "smalltoggle", in this order. The last three read the interface's
        event sink and bind through its attachments. */
    static void registerElements (vf::gui::Interface&);

    /** One tick of the 16 ms timer: pushes the meter values, the floor and the clip level into
        the template's meters and LED; a widget that is missing or of another class is skipped. */
    void timerCallback() override;

private:
    vf::gui::Interface interface;
    FerrinAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrinAudioProcessorEditor)
};
