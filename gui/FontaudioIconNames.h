#pragma once

#include <juce_core/juce_core.h>

namespace vf::gui
{

/** Icon name to glyph text (one character of the fontaudio font). Empty until the first
    lookup through buildFontaudioNameTable(), then 155 entries.
*/
extern juce::HashMap<juce::String, juce::String> iconGlyphMap;

/** The answer for an icon name that the table does not know. */
extern const juce::String emptyGlyph;

/** The glyph text of a fontaudio icon name ("lock", "repeatOne", ...), or emptyGlyph.

    Fills the table on the first call. Names match exactly, letter case included.
    Message thread only.
*/
const juce::String& buildFontaudioNameTable (juce::StringRef name);

} // namespace vf::gui
