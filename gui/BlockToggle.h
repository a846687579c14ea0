#pragma once

#include "gui/FontaudioTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
/**
    A toggle button drawn as a flat block: a one-pixel stripe along the top edge, an optional
    fontaudio icon and an optional text side by side, centred, all in one colour (toggleColor)
    that shows the state: the colour itself when on, over a darkened background; its grey,
    faint, when off.

    Keeps the shared fontaudio typeface alive while it exists. Message thread only.
*/
class BlockToggle : public juce::ToggleButton
{
public:
    enum ColourIds
    {
        toggleColor = 0x1001   ///< named "BlockToggle::toggleColor"
    };

    BlockToggle();
    ~BlockToggle() override;

    void setText (juce::StringRef newText);
    void setFont (juce::Font newFont);

    /** A fontaudio icon name ("lock", "powerSwitch", ...); an empty or unknown name gives no icon. */
    void setIcon (juce::StringRef iconName);

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::SharedResourcePointer<FontaudioTypeface> iconFont;
    juce::String icon;
    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockToggle)
};
} // namespace vf::gui
