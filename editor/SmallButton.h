#pragma once

#include "gui/FactoryParams.h"
#include "gui/FontaudioTypeface.h"
#include "gui/ForkawesomeTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui { class Interface; }

/**
    A small rounded button that shows one icon, chosen by icon set (0 fontaudio, 1 forkawesome)
    and index; its text is kept but never drawn. It darkens while pressed and brightens under
    the mouse, and turns red with a white icon while on when clicks toggle it.

    Keeps both icon typefaces alive while it exists. Message thread only; painting makes the
    icon's one-character text. An unknown set or index shows no icon.
*/
class SmallButton : public juce::TextButton
{
public:
    SmallButton();
    ~SmallButton() override;

    /** 0 fontaudio, 1 forkawesome, anything else no icon; takes effect at the next paint. */
    void setIconSet (int newIconSet) noexcept { iconSet = newIconSet; }

    /** The index into the set's icons; takes effect at the next paint. */
    void setIcon (int newIcon) noexcept { icon = newIcon; }

    int getIconSet() const noexcept { return iconSet; }
    int getIcon() const noexcept    { return icon; }

    /** The icon's character in its set's font, or the empty text for no icon. */
    juce::String getGlyph() const;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::SharedResourcePointer<vf::gui::FontaudioTypeface> fontaudio;
    juce::SharedResourcePointer<vf::gui::ForkawesomeTypeface> forkawesome;
    int iconSet = 0;
    int icon = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallButton)
};

/** A new small button: "icons" of "fontaudio" or "forkawesome" picks the set (anything else
    leaves fontaudio), "icon" its index (0 when empty), the element's text becomes the button's;
    with events the owner's sink (when there is one) listens to it. "param" is not read. */
juce::Component* createSmallButton (vf::gui::Interface& owner, const vf::gui::FactoryParams& params);

/** Reads "icons", "icon", the text and events into a button made by a small-button factory. */
void configureSmallButton (SmallButton& button, vf::gui::Interface& owner, const vf::gui::FactoryParams& params);
