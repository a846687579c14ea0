#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
/**
    Receives the clicks and value changes of elements built with events="true", and hears the
    interface load and clear. The deriving class implements buttonClicked; everything else has
    an empty body.

    Message thread only. The owner keeps the sink alive as long as the interface that uses it.
*/
class InterfaceEventSink : public juce::Button::Listener,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener
{
public:
    ~InterfaceEventSink() override = default;

    /** At the end of every load that got past the document check, also after a failed build. */
    virtual void interfaceLoaded() {}

    /** When the interface starts clearing, before anything built is removed. */
    virtual void interfaceAboutToClear() {}

    /** When everything built has been removed. */
    virtual void interfaceCleared() {}

    void sliderValueChanged (juce::Slider*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}
};
} // namespace vf::gui
