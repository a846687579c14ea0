/*
 * Loads the embedded fontaudio font data into a typeface and hands out fonts on it at a chosen
 * height.
 */
#include "gui/FontaudioTypeface.h"

#include "GuiIconFontData.h"

namespace vf::gui
{

FontaudioTypeface::FontaudioTypeface()
    : typeface (juce::Typeface::createSystemTypefaceFor (vf_gui_fonts::fontaudio_ttf,
                                                         (size_t) vf_gui_fonts::fontaudio_ttfSize))
{
}

juce::Font FontaudioTypeface::getFont (float height) const
{
    static const juce::Font processFont (typeface);

    // Copied so that the shared font's height is never changed.
    auto font = processFont;
    font.setHeight (height);
    return font;
}

} // namespace vf::gui
