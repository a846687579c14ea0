#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
/**
    The component of the container elements: a rounded background and a rounded outline
    behind the components laid out inside it (which are its siblings in the interface, added
    after it). Both colours are looked up through the parents; the interface sets them
    transparent, so a box without colours of its own draws nothing.

    Message thread only.
*/
class Box : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x700100,
        borderColourId     = 0x700101
    };

    Box();
    ~Box() override;

    void paint (juce::Graphics&) override;

    /** Corner size of the background and the outline; no repaint. */
    virtual void setCorner (float newCorner);

    /** Thickness of the outline, none at 0 or less; no repaint. */
    virtual void setBorder (float newBorder);

private:
    float corner = 0.0f;
    float border = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Box)
};
} // namespace vf::gui
