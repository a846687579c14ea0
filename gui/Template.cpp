#include "gui/Template.h"
#include "gui/Interface.h"
#include "gui/VariableResolvers.h"

#include <stdexcept>

namespace vf::gui
{
Template::Template (Interface* ownerToUse, const juce::XmlElement& templateElement)
    : owner (ownerToUse),
      element (templateElement)
{
}

Template::~Template() = default;

LayoutComp::Ptr Template::instantiate (LayoutComp::Ptr parentNode, const juce::XmlElement& use)
{
    return instantiate (std::move (parentNode), makeTemplateArgumentResolver (use));
}

LayoutComp::Ptr Template::instantiate (LayoutComp::Ptr parentNode, Resolver resolver)
{
    // Text nodes count: a template holds exactly one node, its root. Only the first two are
    // looked at; counting them all would walk every child at every use.
    const auto* first = element.getFirstChildElement();

    if (first == nullptr)
        throw std::runtime_error ("Trying to instantiate a component from an empty template");

    if (first->getNextElement() != nullptr)
        throw std::runtime_error ("Trying to instantiate more than 1 component from a template is currently unsupported, "
                                  "use a container as the template root instead");

    // Every instance is built from the same stored element, so meeting this template again
    // inside its own instance would go on for ever. A template without id is reached by text
    // inside the document (text has no tag name), which is how its own text child reaches it.
    if (beingInstantiated)
    {
        const auto& id = element.getStringAttribute ("id");
        throw std::runtime_error (("Template uses itself: " + (id.isNotEmpty() ? id : juce::String ("(template without id)"))).toStdString());
    }

    const juce::ScopedValueSetter<bool> instantiating (beingInstantiated, true);
    auto node = owner->createComponent (std::move (parentNode), *first, std::move (resolver));
    owner->invalidateLayout();
    return node;
}
} // namespace vf::gui
