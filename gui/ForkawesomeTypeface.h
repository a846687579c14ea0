#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vf::gui
{

/**
    The "forkawesome" icon font (the space and 796 code points between U+F000 and U+F35F),
    parsed once and shared by every widget that draws its icons.

    Reach it only through juce::SharedResourcePointer<ForkawesomeTypeface>: the first pointer
    parses the embedded font, the last one deletes it again.
*/
class ForkawesomeTypeface
{
public:
    /** A new font on this holder's typeface, at the given height. */
    juce::Font getFont (float height) const;

    const juce::Typeface::Ptr typeface;

private:
    friend class juce::SharedResourcePointer<ForkawesomeTypeface>;

    ForkawesomeTypeface();

    JUCE_DECLARE_NON_COPYABLE (ForkawesomeTypeface)
};

} // namespace vf::gui
