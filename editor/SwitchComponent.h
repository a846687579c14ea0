#pragma once

#include "gui/FactoryParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui { class Interface; }

/**
    An on/off switch drawn as a sliding knob with a white dot on a dark track: off puts the red
    knob on the left with caption A to its right, on puts the blue knob on the right with
    caption B to its left. The knob is as large as the track allows; it darkens while pressed
    and brightens under the mouse.

    Message thread only; painting makes the caption's font, Roboto 14 from the typeface list.
    No floating-point input.
*/
class SwitchComponent : public juce::ToggleButton
{
public:
    /** Captions "A" and "B", margin 3, no size. */
    SwitchComponent();
    ~SwitchComponent() override;

    void setTextA (const juce::String& newText) { textA = newText; repaint(); }
    void setTextB (const juce::String& newText) { textB = newText; repaint(); }

    const juce::String& getTextA() const noexcept { return textA; }
    const juce::String& getTextB() const noexcept { return textB; }

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::String textA { "A" };          ///< caption while off
    juce::String textB { "B" };          ///< caption while on
    float margin = 3.0f;
    juce::Colour colourA { 0xFFBB4646 }; ///< knob while off
    juce::Colour colourB { 0xFF4646BB }; ///< knob while on

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchComponent)
};

/** A new switch: non-empty "text-a" and "text-b" replace the captions; with events the owner's
    sink (when there is one) listens to it; a non-empty "param" binds it through the owner's
    attachments, which warn about an unknown parameter or a missing value-tree state. */
juce::Component* createSwitchComponent (vf::gui::Interface& owner, const vf::gui::FactoryParams& params);
