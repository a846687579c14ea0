/*
 * Draws a small rounded button showing one icon character, and builds such buttons from template
 * attributes. The icon set and index choose a character from one of two tables through getGlyph;
 * paintButton draws it in the matching icon font over a fill shaded for the mouse state.
 * configureSmallButton reads the element's attributes and is also used for the toggle variant.
 */
#include "editor/SmallButton.h"

#include "editor/ButtonShading.h"
#include "gui/Interface.h"
#include "gui/InterfaceEventSink.h"

namespace
{
constexpr juce::juce_wchar fontaudioGlyphs[] = { 0xF140, 0xF16D };

constexpr juce::juce_wchar forkawesomeGlyphs[] =
{
    0xF03A, 0xF022, 0xF0CB, 0xF0CA, 0xF00B, 0xF2DB, 0xF02D, 0xF02E, 0xF0D7, 0xF0C9
};

template <size_t size>
juce::String glyphAt (const juce::juce_wchar (&table)[size], int index)
{
    // A negative index, or one at or past the table's end, gives the empty text that paintButton
    // takes as no icon; index 10 in the ten-entry second table is one such.
    if (index < 0 || (size_t) index >= size)
        return {};

    return juce::String::charToString (table[(size_t) index]);
}
} // namespace

SmallButton::SmallButton() = default;

SmallButton::~SmallButton() = default;

juce::String SmallButton::getGlyph() const
{
    switch (iconSet)
    {
        case 0:  return glyphAt (fontaudioGlyphs, icon);
        case 1:  return glyphAt (forkawesomeGlyphs, icon);
        default: return {};
    }
}

void SmallButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // Only a button whose clicks toggle it lights; a plain button with its toggle state set stays
    // unlit.
    const auto lit = getClickingTogglesState() && getToggleState();

    g.setColour (shadeForButtonState (juce::Colour (lit ? 0xFFBB4646 : 0xFF343434),
                                      shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);

    g.setColour (juce::Colour (lit ? 0xFFFFFFFF : 0xFFBBBBBB));

    const auto glyph = getGlyph();

    // With no glyph, only the rounded fill is drawn.
    if (glyph.isEmpty())
        return;

    g.setFont (iconSet == 0 ? fontaudio->getFont (16.0f) : forkawesome->getFont (16.0f));
    g.drawText (glyph, juce::Rectangle<float> (0.0f, 0.0f, width, height), juce::Justification::centred, false);
}

void configureSmallButton (SmallButton& button, vf::gui::Interface& owner, const vf::gui::FactoryParams& params)
{
    // A missing or unknown "icons" value leaves the set as it was, 0 on a new button.
    if (const juce::String icons (params.getString ("icons", "")); icons == "fontaudio")
        button.setIconSet (0);
    else if (icons == "forkawesome")
        button.setIconSet (1);

    // getIntValue gives 0 for text with no leading number, the same as an empty attribute.
    if (const juce::String icon (params.getString ("icon", "")); icon.isNotEmpty())
        button.setIcon (icon.getIntValue());
    else
        button.setIcon (0);

    button.setButtonText (params.getText());

    // Without events, or with no sink on the owner, clicks reach no listener here.
    if (params.events && owner.eventSink != nullptr)
        button.addListener (owner.eventSink);
}

juce::Component* createSmallButton (vf::gui::Interface& owner, const vf::gui::FactoryParams& params)
{
    auto* button = new SmallButton();
    configureSmallButton (*button, owner, params);
    return button;
}
