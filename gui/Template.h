#pragma once

#include "gui/layout/LayoutComp.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace vf::gui
{
class Interface;

/**
    A reusable template: a copy of a <template id="NAME"> element with exactly one element
    inside. An element named NAME that no factory serves is replaced by a fresh instance of that
    one element; the using element's attributes are the instance's arguments, which "{{ arg }}"
    inside the template reads before the interface's variables.

    A template that is instantiated again while it is being instantiated (it uses itself,
    directly or through other templates) is a build error, "Template uses itself: " followed by
    its id, rather than endless recursion.

    Message thread only: the reference count is not atomic.
*/
class Template : public juce::SingleThreadedReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Template>;
    using Resolver = std::function<juce::StringRef (juce::StringRef)>;

    /** Keeps the owner and a deep copy of the template element. */
    Template (Interface* owner, const juce::XmlElement& templateElement);
    ~Template() override;

    /** An instance whose arguments are the attributes of use, as written. */
    LayoutComp::Ptr instantiate (LayoutComp::Ptr parentNode, const juce::XmlElement& use);

    /** Builds the template's element under parentNode with the resolver, and marks the owner's
        layout invalid. Throws std::runtime_error for an empty template, for one with more than
        one child node, and for one that uses itself. */
    LayoutComp::Ptr instantiate (LayoutComp::Ptr parentNode, Resolver resolver);

private:
    Interface* owner;
    juce::XmlElement element;
    bool beingInstantiated = false;

    JUCE_DECLARE_NON_COPYABLE (Template)
};
} // namespace vf::gui
