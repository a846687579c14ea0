/*
 * Loads the embedded forkawesome font data into a typeface and hands out new fonts on it at a
 * chosen height.
 */
#include "gui/ForkawesomeTypeface.h"

#include "GuiIconFontData.h"

namespace vf::gui
{

ForkawesomeTypeface::ForkawesomeTypeface()
    : typeface (juce::Typeface::createSystemTypefaceFor (vf_gui_fonts::forkawesome_ttf,
                                                         (size_t) vf_gui_fonts::forkawesome_ttfSize))
{
}

juce::Font ForkawesomeTypeface::getFont (float height) const
{
    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}

} // namespace vf::gui
