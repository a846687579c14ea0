#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vf::gui
{

/**
    The "fontaudio" icon font (155 glyphs at U+F101 to U+F19B), parsed once and shared by
    every widget that draws its icons.

    Reach it only through juce::SharedResourcePointer<FontaudioTypeface>: the first pointer
    parses the embedded font, the last one deletes it again.
*/
class FontaudioTypeface
{
public:
    /** A copy of the process-wide fontaudio font, at the given height.

        That font is made at the first call in the process, from this holder's typeface, and
        lives until the module unloads: later holders' typefaces do not replace it.
    */
    juce::Font getFont (float height) const;

    const juce::Typeface::Ptr typeface;

private:
    friend class juce::SharedResourcePointer<FontaudioTypeface>;

    FontaudioTypeface();

    JUCE_DECLARE_NON_COPYABLE (FontaudioTypeface)
};

} // namespace vf::gui
