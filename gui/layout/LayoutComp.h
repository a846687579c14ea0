#pragma once

#include "gui/layout/LayoutEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::gui
{
/**
    The layout node of one element built from a template: the element's component and its
    layout settings. The nodes form the document's tree, while the components themselves all sit
    directly in the interface, so a rectangle from the layout engine is directly a component's
    bounds.

    Before each layout the tree is turned into engine items (buildItems); after the run the
    rectangles go back to the components (applyResults).

    A node keeps its children alive but does not own its component. Its reference count is not
    atomic: message thread only.
*/
class LayoutComp : public juce::SingleThreadedReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LayoutComp>;

    /** A node for the component (the interface itself for the root node); not owned. */
    explicit LayoutComp (juce::Component* componentToLayOut);
    ~LayoutComp() override;

    /** Appends a child node. */
    void addChild (Ptr child);

    /** Adds the engine items of this node's subtree in depth-first pre-order, each one inserted
        as the last child of its parent's item. A node gets no item when it is invisible, when
        its parent has none (unless it is the root) or when the context cannot grow; nor then does
        anything below it. Called on the root with no parent item, the root gets item 0. */
    void buildItems (layout::Context& context, std::uint32_t parentItem = layout::none);

    /** Shows every component of the subtree that got an item, at its rectangle, and hides every
        other one. */
    void applyResults (const layout::Context& context);

    bool isRoot = false;                    ///< only the interface's root node: gets an item without a parent item
    juce::Array<Ptr> children;              ///< child nodes in building order
    std::uint32_t contain = 0;              ///< the engine's contain flags
    std::uint32_t behave = 0;               ///< the engine's behave flags
    std::int16_t margins[4] {};             ///< left, top, right, bottom
    std::int16_t width = 0;                 ///< fixed width; 0 lets the engine compute it
    std::int16_t height = 0;                ///< fixed height; 0 lets the engine compute it
    bool visible = true;                    ///< false leaves the node and its subtree out of the layout
    juce::Component* component = nullptr;   ///< the built component, not owned
    std::uint32_t itemIndex = layout::none; ///< the node's item in the last layout, or none

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutComp)
};
} // namespace vf::gui
