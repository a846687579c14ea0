/*
 * Supplies the base factory's default hooks, the shared translation of a template element's layout
 * attributes into a layout node, and the font built from an element's font attributes;
 * SimpleFactory turns a plain creation function into a factory. applyLayout starts the node's
 * contain and behave flags from getLayoutModel and defaultBehaveFlags. It then reads the single
 * margins, the size and the combined margin, and finally ORs in the flags named by the contain and
 * behave words, or by defaultContain and defaultBehave when those attributes are empty. So
 * overriding those hooks changes the result without overriding applyLayout. createFont takes the
 * owning interface's default typeface and size when an owner is set.
 */
#include "gui/Factory.h"
#include "gui/Interface.h"
#include "gui/TextNumbers.h"
#include "gui/TypefaceList.h"
#include "gui/layout/LayoutEngine.h"

#include <cmath>

namespace vf::gui
{
namespace
{
// Maps one contain word to its flag; any other word, the empty one included, gives 0, so OR-ing it
// in changes nothing.
std::uint32_t containFlag (const juce::String& word)
{
    using namespace layout::contain;

    // The bare name would also find the enclosing layout namespace, so this one is spelled out in
    // full.
    if (word == "layout")   return layout::contain::layout;
    if (word == "flex")     return flex;
    if (word == "row")      return row;
    if (word == "column")   return column;
    if (word == "nowrap")   return nowrap;
    if (word == "wrap")     return wrap;
    if (word == "start")    return start;
    if (word == "middle")   return middle;
    if (word == "end")      return end;
    if (word == "justify")  return justify;
    return 0;
}

// Same rule as containFlag, for behave words: an unknown word gives 0.
std::uint32_t behaveFlag (const juce::String& word)
{
    using namespace layout::behave;

    if (word == "left")     return left;
    if (word == "top")      return top;
    if (word == "right")    return right;
    if (word == "bottom")   return bottom;
    if (word == "hfill")    return hfill;
    if (word == "vfill")    return vfill;
    if (word == "fill")     return fill;
    // The word "break" gives lineBreak, since break cannot be a name in C++.
    if (word == "break")    return lineBreak;
    if (word == "hcenter")  return hcenter;
    if (word == "vcenter")  return vcenter;
    if (word == "center")   return center;
    return 0;
}

/** Splits at single spaces: two spaces in a row make an empty word, which matches nothing. */
juce::StringArray wordsOf (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    return words;
}

juce::String textOr (juce::StringRef value, const char* fallback)
{
    // An empty value, from an absent or empty attribute, gives the fallback; a null fallback gives
    // the empty text.
    return value.isNotEmpty() ? juce::String (value) : juce::String (fallback != nullptr ? fallback : "");
}

double finiteOr (double value, double fallback)
{
    // Lets NaN or infinity from getDouble count as absent, so fontsize "nan" falls back to the
    // default height.
    return std::isfinite (value) ? value : fallback;
}
} // namespace

Factory::Factory() = default;
Factory::~Factory() = default;

bool Factory::acceptsChild (const FactoryParams&, LayoutComp::Ptr)                     { return true; }
void Factory::addChild (const FactoryParams&, LayoutComp::Ptr, LayoutComp::Ptr)        {}
void Factory::finishLayout (const FactoryParams&, LayoutComp::Ptr, LayoutComp::Ptr)    {}
int Factory::getLayoutModel (const FactoryParams&, LayoutComp::Ptr)                    { return 0; }
int Factory::defaultBehaveFlags()                                                      { return 0; }
// These default texts go through the same word loops in applyLayout, so by default a node gets the
// layout contain flag and the left and top behave flags.
const char* Factory::defaultContain()                                                  { return "layout"; }
const char* Factory::defaultBehave()                                                   { return "left top"; }

void Factory::applyLayout (const FactoryParams& params, LayoutComp::Ptr node)
{
    // The hook's model is only the base: the contain words below are OR-ed onto it, so they can
    // add flags but never clear one.
    node->contain = (std::uint32_t) getLayoutModel (params, node);
    node->behave = (std::uint32_t) defaultBehaveFlags();

    auto& margins = node->margins;
    // Index order is left, top, right, bottom, as the four-number margin form below shows.
    margins[0] = (std::int16_t) params.getInt ("left", 0);
    margins[2] = (std::int16_t) params.getInt ("right", 0);
    margins[1] = (std::int16_t) params.getInt ("top", 0);
    margins[3] = (std::int16_t) params.getInt ("bottom", 0);

    auto* component = node->component;
    // With no component on the node, the default size is 0 by 0.
    node->width = (std::int16_t) params.getInt ("width", component != nullptr ? component->getWidth() : 0);
    node->height = (std::int16_t) params.getInt ("height", component != nullptr ? component->getHeight() : 0);

    // Read after the single margins, so a margin list of one, two or four numbers overrides left,
    // top, right and bottom.
    if (const juce::String margin (params.getString ("margin", "")); margin.isNotEmpty())
    {
        juce::StringArray tokens;
        tokens.addTokens (margin, " \n\r\t", "\"");

        // A token without leading digits, such as "auto", gives 0.
        auto token = [&tokens] (int i) { return (std::int16_t) text::leadingInteger (tokens[i]); };

        // For margin "4 8", left and right become 4 and top and bottom 8; three or five numbers
        // match no case and leave the single margins as they were.
        switch (tokens.size())
        {
            case 1:
                margins[0] = margins[1] = margins[2] = margins[3] = token (0);
                break;

            case 2:   // horizontal first, then vertical
                margins[0] = margins[2] = token (0);
                margins[1] = margins[3] = token (1);
                break;

            case 4:
                margins[0] = token (0);
                margins[1] = token (1);
                margins[2] = token (2);
                margins[3] = token (3);
                break;

            default:
                break;
        }
    }

    // An attribute replaces the default text whole; it does not add to it.
    for (const auto& word : wordsOf (textOr (params.getString ("contain", ""), defaultContain())))
        node->contain |= containFlag (word);

    for (const auto& word : wordsOf (textOr (params.getString ("behave", ""), defaultBehave())))
        node->behave |= behaveFlag (word);
}

juce::Font Factory::createFont (const FactoryParams& params)
{
    // Without an owner the default typeface is null, which gives the framework's default font
    // below.
    juce::Typeface::Ptr typeface = owner != nullptr ? owner->getDefaultTypeface() : nullptr;

    if (const juce::String name (params.getString ("font", "")); name.isNotEmpty())
    {
        // No fall-back to the default typeface: a missing name draws in the framework's.
        typeface = TypefaceList::getInstance()->find (name);

        // Only a name that is given but not found is warned about, and only when there is an owner
        // to warn.
        if (typeface == nullptr && owner != nullptr)
            owner->reportWarning ("Unable to find font with name: " + name);
    }

    int style = juce::Font::plain;

    // Each known word ORs in one style flag, so "bold italic" gives bold plus italic; unknown
    // words and words in other letter case are ignored.
    for (const auto& word : wordsOf (params.getString ("fontstyle", "")))
    {
        if (word == "bold")             style |= juce::Font::bold;
        else if (word == "italic")      style |= juce::Font::italic;
        else if (word == "underlined")  style |= juce::Font::underlined;
    }

    // Without an owner the default height is 14.
    const double defaultHeight = owner != nullptr ? (double) owner->defaultFontSize : 14.0;
    const auto height = finiteOr (params.getDouble ("fontsize", defaultHeight), defaultHeight);
    // hscale "0" becomes 0.01 and kerning "250" becomes 100; NaN is replaced first, since a clamp
    // lets NaN through unchanged.
    const auto scale = juce::jlimit (0.01, 100.0, finiteOr (params.getDouble ("hscale", 1.0), 1.0));
    const auto kerning = juce::jlimit (-100.0, 100.0, finiteOr (params.getDouble ("kerning", 0.0), 0.0));

    auto font = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    font.setSizeAndStyle ((float) height, style, (float) scale, (float) kerning);
    return font;
}

//==============================================================================
SimpleFactory::SimpleFactory (Function functionToUse)
    : function (std::move (functionToUse))
{
}

SimpleFactory::~SimpleFactory() = default;

// Calls the stored function with the same parameters and returns its result, null included,
// unchanged.
juce::Component* SimpleFactory::create (const FactoryParams& params)
{
    return function (params);
}
} // namespace vf::gui
