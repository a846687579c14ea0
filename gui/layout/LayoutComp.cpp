/*
 * Each layout walks the node tree twice. buildItems records the engine index of each node, and
 * applyResults reads the rectangles back by those indices. An index at or past the context's count
 * hides its component, so a reset between the two calls hides everything.
 */
#include "gui/layout/LayoutComp.h"

namespace vf::gui
{
LayoutComp::LayoutComp (juce::Component* componentToLayOut)
    : component (componentToLayOut)
{
}

LayoutComp::~LayoutComp() = default;

void LayoutComp::addChild (Ptr child)
{
    children.add (std::move (child));
}

void LayoutComp::buildItems (layout::Context& context, std::uint32_t parentItem)
{
    // The index is cleared first, so a node skipped this time cannot keep an index from the last
    // layout and be shown at a stale rectangle.
    itemIndex = layout::none;

    // Below a node without an item no node gets one.
    if (visible && (isRoot || parentItem != layout::none))
    {
        const auto id = layout::newItem (context);

        if (id != layout::none)
        {
            itemIndex = id;
            layout::setContain (context, id, contain);
            layout::setBehave (context, id, behave);
            layout::setMargins (context, id, margins[0], margins[1], margins[2], margins[3]);
            layout::setSize (context, id, width, height);

            // Only the root lacks a parent item; its item is linked under nothing.
            if (parentItem != layout::none)
                layout::insert (context, parentItem, id);
        }
    }

    // Children are visited even when this node got no item, so their stale indices are cleared
    // too.
    for (auto& child : children)
        child->buildItems (context, itemIndex);
}

void LayoutComp::applyResults (const layout::Context& context)
{
    if (component != nullptr)
    {
        // An index from an older layout that the context no longer holds counts as none.
        if (itemIndex != layout::none && itemIndex < context.count)
        {
            const auto rect = layout::getRect (context, itemIndex);
            component->setVisible (true);
            component->setBounds (rect.x, rect.y, rect.width, rect.height);
        }
        else
        {
            component->setVisible (false);
        }
    }

    for (auto& child : children)
        child->applyResults (context);
}
} // namespace vf::gui
