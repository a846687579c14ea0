/*
 * Reads typed attribute values from one template element, passing each string through substitute,
 * which swaps a whole "{{name}}" value for the resolver's answer. getInt, getBool, getFloat and
 * getDouble all go through getString with an empty default, so a present but empty attribute also
 * gives their default.
 */
#include "gui/FactoryParams.h"
#include "gui/TextNumbers.h"

namespace vf::gui
{
// events is read straight from the element, so it is never substituted.
FactoryParams::FactoryParams (const juce::XmlElement& elementToRead)
    : element (&elementToRead),
      events (elementToRead.getBoolAttribute ("events", false))
{
}

juce::StringRef FactoryParams::substitute (juce::StringRef value) const
{
    if (! resolver)
        return value;

    auto p = value.text;

    // An empty value stops here at its terminator; after a first '{', the second read is at worst
    // the terminator.
    if (*p != '{')
        return value;

    if (*++p != '{')
        return value;

    // Whatever the last two characters are, they are dropped.
    const juce::String whole (value);
    // "{{ name }}" keeps " name " between the braces, which trims to "name".
    const auto name = whole.substring (2, whole.length() - 2).trim();
    return resolver (name);
}

juce::StringRef FactoryParams::getString (juce::StringRef name, juce::StringRef defaultValue) const
{
    if (element->hasAttribute (name))
        return substitute (element->getStringAttribute (name));

    // The default is substituted too, so a default of "{{x}}" also resolves.
    return substitute (defaultValue);
}

juce::StringRef FactoryParams::getText() const
{
    if (auto* first = element->getFirstChildElement(); first != nullptr && first->isTextElement())
        return substitute (first->getText());

    return substitute (juce::StringRef());
}

int FactoryParams::getInt (juce::StringRef name, int defaultValue) const
{
    const auto value = getString (name, "");
    return value.isEmpty() ? defaultValue : text::leadingInteger (value);
}

bool FactoryParams::getBool (juce::StringRef name, bool defaultValue) const
{
    const auto value = getString (name, "");

    if (value.isEmpty())
        return defaultValue;

    // Leading blanks are skipped: " yes" is true, while "on" and "false" are false.
    const auto first = *value.text.findEndOfWhitespace();
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

float FactoryParams::getFloat (juce::StringRef name, float defaultValue) const
{
    const auto value = getString (name, "");
    return value.isEmpty() ? defaultValue : (float) juce::CharacterFunctions::getDoubleValue (value.text);
}

double FactoryParams::getDouble (juce::StringRef name, double defaultValue) const
{
    const auto value = getString (name, "");
    return value.isEmpty() ? defaultValue : juce::CharacterFunctions::getDoubleValue (value.text);
}

bool FactoryParams::hasAttribute (juce::StringRef name) const
{
    return element->hasAttribute (name);
}

const juce::XmlElement* FactoryParams::getChildElement (int index) const
{
    return element->getChildElement (juce::jmax (0, index));
}

int FactoryParams::getNumChildElements() const
{
    return element->getNumChildElements();
}
} // namespace vf::gui
