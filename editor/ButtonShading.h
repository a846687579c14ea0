#pragma once

#include <juce_graphics/juce_graphics.h>

/** A button colour as shown for the mouse state: darker by 0.4 while pressed, else brighter by
    0.4 while the mouse is over it, else unchanged; alpha is kept. Pure, allocates nothing. */
inline juce::Colour shadeForButtonState (juce::Colour colour, bool highlighted, bool down) noexcept
{
    if (down)
        return colour.darker (0.4f);

    if (highlighted)
        return colour.brighter (0.4f);

    return colour;
}
