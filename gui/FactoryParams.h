#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vf::gui
{
/**
    The read-only view of one template element that every factory operation receives: the
    element, the template file's path, whether the element asked for events, and the variable
    resolver, with typed attribute getters.

    A value (attribute, default or text) whose first two characters are "{{" is replaced as a
    whole by the resolver's answer for the name between the braces: the first two and the last
    two characters are dropped, white space trimmed, and the rest is the name. So only a value
    that is exactly one reference, such as "{{ version }}", works; the answer is not substituted
    again. Without a resolver values are returned as written.

    The getters return views: into the element's text, into the caller's default or into the
    resolver's answer; nothing is copied unless a substitution happens. A caller that keeps a
    value copies it into a juce::String at once.

    Built on the stack for the build of one element, message thread only. getFloat and
    getDouble can return NaN or infinity for texts such as "nan" or "inf".
*/
class FactoryParams
{
public:
    /** Variable name to value; the empty text means "no value". The answer must stay valid
        after the call (the interface's variables and the attributes of a template's user do). */
    using Resolver = std::function<juce::StringRef (juce::StringRef)>;

    /** The element, no template path, no resolver, and events from the element's "events"
        attribute (juce::XmlElement::getBoolAttribute, default false). */
    explicit FactoryParams (const juce::XmlElement& elementToRead);

    /** The first attribute of exactly this name (present, even when empty), else the default;
        then substitution. */
    juce::StringRef getString (juce::StringRef name, juce::StringRef defaultValue) const;

    /** The element's first child node when it is text, else empty; then substitution. */
    juce::StringRef getText() const;

    /** getString (name, ""); empty gives the default, else the decimal integer at the start of
        the text (leading white space, an optional sign, digits; no digits gives 0). */
    int getInt (juce::StringRef name, int defaultValue) const;

    /** getString (name, ""); empty gives the default, else true exactly when the first
        non-blank character is 1, t, T, y or Y. */
    bool getBool (juce::StringRef name, bool defaultValue) const;

    /** getString (name, ""); empty gives the default, else juce::String::getDoubleValue's rule. */
    float getFloat (juce::StringRef name, float defaultValue) const;
    double getDouble (juce::StringRef name, double defaultValue) const;

    /** Whether an attribute of exactly this name is present, empty or not; no substitution. */
    bool hasAttribute (juce::StringRef name) const;

    /** The child node at index, text nodes counted; 0 or less gives the first; null past the
        end. The children are a linked list, walked from the first on every call: to visit them
        all, walk element->getChildIterator() once. */
    const juce::XmlElement* getChildElement (int index) const;

    /** The number of child nodes, text nodes counted; counted anew on every call. */
    int getNumChildElements() const;

    const juce::XmlElement* element;   ///< never null
    juce::StringRef templatePath;       ///< the interface's template file; empty for a template from memory
    bool events;                        ///< the element's "events" attribute, read without substitution
    Resolver resolver;                  ///< may be empty

private:
    juce::StringRef substitute (juce::StringRef value) const;
};
} // namespace vf::gui
