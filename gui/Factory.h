#pragma once

#include "gui/FactoryParams.h"
#include "gui/layout/LayoutComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vf::gui
{
class Interface;

/**
    Builds the component of one kind of template element, and fills its layout node.

    The interface calls, for one element: create; applyLayout; for each child element
    acceptsChild and, when it says yes and the child is built, addChild; finishLayout last,
    once the node has joined its parent's children. The same parameters serve all these calls
    and live only until the element is built.

    A factory keeps nothing about the elements it builds, so one factory builds any number of
    them. Its reference count is not atomic: message thread only.
*/
class Factory : public juce::SingleThreadedReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Factory>;

    Factory();
    ~Factory() override;

    /** A new component for the element; the interface takes ownership. Null is a template error. */
    virtual juce::Component* create (const FactoryParams&) = 0;

    /** Asked before each child element is built; false skips that child silently. */
    virtual bool acceptsChild (const FactoryParams&, LayoutComp::Ptr node);

    /** Told after an accepted child element has been built. */
    virtual void addChild (const FactoryParams&, LayoutComp::Ptr node, LayoutComp::Ptr childNode);

    /** Called last, with every child built and the node appended to its parent's children. */
    virtual void finishLayout (const FactoryParams&, LayoutComp::Ptr node, LayoutComp::Ptr parentNode);

    /** The node's contain flags before the "contain" words are added: 0, the free model. */
    virtual int getLayoutModel (const FactoryParams&, LayoutComp::Ptr node);

    /** The node's behave flags before the "behave" words are added: 0. */
    virtual int defaultBehaveFlags();

    /** The "contain" text used when the attribute is absent or empty. */
    virtual const char* defaultContain();

    /** The "behave" text used when the attribute is absent or empty. */
    virtual const char* defaultBehave();

    /** The node's flags, margins and size from the layout attributes: "left", "top", "right",
        "bottom", "width", "height" (the component's current size by default), "margin" (one,
        two or four numbers), "contain" and "behave" (word lists split at single spaces;
        unknown words are ignored). Numbers land in 16-bit fields, keeping their low 16 bits. */
    virtual void applyLayout (const FactoryParams&, LayoutComp::Ptr node);

    /** The element's font from "font" (a name in the typeface list; a missing name is warned
        about and gives the framework's default typeface), "fontstyle", "fontsize" (the
        interface's default size when absent), "hscale" and "kerning". A NaN or infinite size,
        scale or kerning counts as absent; the scale is kept to 0.01 .. 100 and the kerning to
        -100 .. 100, the height to 0.1 .. 10000 as juce::Font does. */
    virtual juce::Font createFont (const FactoryParams&);

    /** The interface the factory is registered with; set by Interface::registerFactory. */
    Interface* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (Factory)
};

//==============================================================================
/** A factory made from a creation function; everything else is the base's default.
    The function must not be empty: create() would throw std::bad_function_call. */
class SimpleFactory : public Factory
{
public:
    using Function = std::function<juce::Component* (const FactoryParams&)>;

    explicit SimpleFactory (Function functionToUse);
    ~SimpleFactory() override;

    juce::Component* create (const FactoryParams&) override;

    Function function;
};
} // namespace vf::gui
