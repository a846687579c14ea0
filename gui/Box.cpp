/*
 * Paints Box from two colours looked up through its parents and its stored corner and border
 * sizes. The background fills the whole bounds first, then the outline is drawn inside them; each
 * is skipped when its colour is fully transparent.
 */
#include "gui/Box.h"

namespace vf::gui
{
Box::Box() = default;
Box::~Box() = default;

void Box::setCorner (float newCorner) { corner = newCorner; }
void Box::setBorder (float newBorder) { border = newBorder; }

void Box::paint (juce::Graphics& g)
{
    const auto background = findColour (backgroundColourId, true);

    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
    }

    const auto outline = findColour (borderColourId, true);

    if (! outline.isTransparent() && border > 0.0f)
    {
        g.setColour (outline);
        // The half-pixel inset and one-pixel shrink keep the outline inside the bounds; jmax stops
        // a zero-sized box going negative.
        g.drawRoundedRectangle (0.5f, 0.5f,
                                (float) juce::jmax (0, getWidth() - 1), (float) juce::jmax (0, getHeight() - 1),
                                corner, border);
    }
}
} // namespace vf::gui
