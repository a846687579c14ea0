/*
 * Draws the switch and builds it from template attributes. paintButton lays a track inside the
 * margins, puts a square knob at the track's right end when on or near its left when off, gives
 * the caption the width left beside the knob, and shades the knob for the mouse state.
 * createSwitchComponent sets the captions, the event listener and the parameter binding.
 */
#include "editor/SwitchComponent.h"

#include "editor/ButtonShading.h"
#include "gui/Interface.h"
#include "gui/InterfaceEventSink.h"
#include "gui/TypefaceList.h"

namespace
{
// Roboto 14: the editor's embedded "Roboto" from the typeface list. A font that only names it
// would be looked up among the system's fonts, for which the framework reads every font file
// installed; by name it is only when the list has no "Roboto" (a switch without an editor).
juce::Font captionFont()
{
    if (auto roboto = vf::gui::TypefaceList::getInstance()->find ("Roboto"))
        return juce::Font (roboto).withHeight (14.0f);

    return juce::Font ("Roboto", 14.0f, juce::Font::plain);
}
} // namespace

SwitchComponent::SwitchComponent() = default;

SwitchComponent::~SwitchComponent() = default;

void SwitchComponent::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto m = margin;

    // The track inside the margins (twice as wide left and right), and the knob's size.
    const auto trackWidth = juce::jmax (0.0f, width - 4.0f * m);
    const auto trackHeight = juce::jmax (0.0f, height - 2.0f * m);
    const auto knobSize = juce::jmin (trackWidth, trackHeight);
    const auto textWidth = juce::jmax (0.0f, trackWidth - knobSize);

    juce::Rectangle<float> knobCell, textArea;
    juce::Colour colour;
    const juce::String* caption = nullptr;
    juce::Justification justification (juce::Justification::left);

    if (getToggleState())
    {
        // On: the cell ends at the track's right end, x = 6 + 88 - 24 = 70 in the example, and the
        // caption starts at x 6.
        knobCell = { 2.0f * m + trackWidth - knobSize, m, knobSize, trackHeight };
        textArea = { 2.0f * m, m, textWidth, trackHeight };
        colour = colourB;
        caption = &textB;
        justification = juce::Justification::left;
    }
    else
    {
        // Off: the cell starts at the smaller of knob size and 6 and is 6 narrower than the knob,
        // so the knob centred in it begins 3 pixels left of the cell: x 6 + (18 - 24) / 2 = 3 in
        // the example; the caption starts at x 30.
        knobCell = { juce::jmin (knobSize, 2.0f * m), m, juce::jmax (0.0f, knobSize - 2.0f * m), trackHeight };
        textArea = { 2.0f * m + knobSize, m, textWidth, trackHeight };
        colour = colourA;
        caption = &textA;
        justification = juce::Justification::right;
    }

    colour = shadeForButtonState (colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (juce::Colour (0xFF272727).withAlpha (0.4f));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);

    const juce::Rectangle<float> knob (knobCell.getX() + (knobCell.getWidth() - knobSize) / 2.0f,
                                       knobCell.getY() + (knobCell.getHeight() - knobSize) / 2.0f,
                                       knobSize, knobSize);
    g.setColour (colour);
    g.fillRoundedRectangle (knob, 4.0f);

    // The dot is 10 smaller than the knob and starts 5 in, so it sits centred; a knob of 10 or
    // less gets no dot.
    const auto dot = juce::jmax (0.0f, knobSize - 10.0f);
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.fillEllipse (knob.getX() + 5.0f, knob.getY() + 5.0f, dot, dot);

    g.setFont (captionFont());
    g.setColour (getLookAndFeel().findColour (juce::Label::textColourId));
    // True lets drawText shorten a caption too wide for its area with an ellipsis.
    g.drawText (*caption, textArea, justification, true);
}

juce::Component* createSwitchComponent (vf::gui::Interface& owner, const vf::gui::FactoryParams& params)
{
    auto* theSwitch = new SwitchComponent();

    // An empty or missing caption attribute keeps the default "A" or "B".
    if (const juce::String text (params.getString ("text-a", "")); text.isNotEmpty())
        theSwitch->setTextA (text);

    if (const juce::String text (params.getString ("text-b", "")); text.isNotEmpty())
        theSwitch->setTextB (text);

    // Without events, or with no sink on the owner, clicks reach no listener here.
    if (params.events && owner.eventSink != nullptr)
        theSwitch->addListener (owner.eventSink);

    if (const juce::String param (params.getString ("param", "")); param.isNotEmpty())
        owner.attachments.addButtonAttachment (param, theSwitch);

    return theSwitch;
}
