// Layout nodes: from a node tree to engine items, and from the engine's rects to components.
#include <gtest/gtest.h>

#include "gui/layout/LayoutComp.h"

#include <memory>

using vf::gui::LayoutComp;
namespace layout = vf::gui::layout;

namespace
{
    /** Nodes over real components, as an interface would own them. */
    struct NodeTree
    {
        /** A node over a new component, appended to parent's children unless parent is null. */
        LayoutComp::Ptr add (LayoutComp* parent, std::uint32_t behave = 0, std::int16_t width = 0, std::int16_t height = 0)
        {
            // The components live in this vector for the tree's lifetime. The nodes hold raw
            // pointers into it, and moving the unique_ptrs when the vector grows leaves the
            // pointees where they are.
            components.push_back (std::make_unique<juce::Component>());
            // The returned Ptr is reference counted and shares the node with the parent's children
            // list, so the test can keep and inspect any node after handing it to addChild.
            LayoutComp::Ptr node (new LayoutComp (components.back().get()));
            node->behave = behave;
            node->width = width;
            node->height = height;

            // A null parent starts a tree of its own. Such a node gets items only when addRoot
            // also marks it as root, as the no-parent-item test shows.
            if (parent != nullptr)
                parent->addChild (node);

            return node;
        }

        /** The interface's root node: the one that gets an item without a parent item. */
        LayoutComp::Ptr addRoot (std::int16_t width, std::int16_t height, std::uint32_t contain = 0)
        {
            auto root = add (nullptr, 0, width, height);
            // Without this mark a parentless node and its whole subtree get no items, with a count
            // of 0.
            root->isRoot = true;
            root->contain = contain;
            return root;
        }

        /** The interface's sequence: fresh items, one run, results back to the components. */
        void performLayout (LayoutComp& root)
        {
            // Resetting first makes the root take item 0 again and limits the count to this build:
            // 5 items, then 2 once a page is hidden. Indices kept from the earlier build then
            // count as none.
            layout::reset (context);
            root.buildItems (context);
            // This sequence is also driven with no items at all, in the invisible-root and
            // no-root-mark tests.
            layout::runIfItems (context);
            // Results go back only after the run. Nodes left without an item get hidden
            // components, so applying before the run would read rects that are not yet placed.
            root.applyResults (context);
        }

        std::vector<std::unique_ptr<juce::Component>> components;
        layout::Context context;
    };

    // Visibility is checked along with the bounds, because applyResults hides any component whose
    // node has no item.
    void expectBounds (const LayoutComp& node, juce::Rectangle<int> expected)
    {
        ASSERT_NE (node.component, nullptr);
        EXPECT_TRUE (node.component->isVisible());
        EXPECT_EQ (node.component->getBounds(), expected);
    }

    /** No item in the layout, and a hidden component. */
    void expectLeftOut (const LayoutComp& node)
    {
        EXPECT_EQ (node.itemIndex, layout::none);
        EXPECT_FALSE (node.component->isVisible());
    }
}

//==============================================================================
TEST (LayoutComp, StartsWithTheInitialSettings)
{
    // One component here; the node only points at it.
    juce::Component component;
    const LayoutComp node (&component);

    EXPECT_FALSE (node.isRoot);
    EXPECT_TRUE (node.children.isEmpty());
    EXPECT_EQ (node.contain, 0u);
    EXPECT_EQ (node.behave, 0u);

    for (auto margin : node.margins)
        EXPECT_EQ (margin, 0);

    EXPECT_EQ (node.width, 0);
    EXPECT_EQ (node.height, 0);
    EXPECT_TRUE (node.visible);
    EXPECT_EQ (node.component, &component);
    // Before any build a node has no item.
    EXPECT_EQ (node.itemIndex, layout::none);
}

TEST (LayoutComp, RootGetsItemZeroAndTheTreeFollowsInPreOrder)
{
    NodeTree tree;
    auto root = tree.addRoot (300, 200, layout::contain::column | layout::contain::end);

    auto a = tree.add (root.get(), layout::behave::hfill);
    a->margins[0] = 1;
    a->margins[1] = 2;
    a->margins[2] = 3;
    a->margins[3] = 4;
    auto a1 = tree.add (a.get(), 0, 10, 0);
    auto a2 = tree.add (a.get(), 0, 0, 20);
    auto b = tree.add (root.get());

    // Only the build runs, without a layout run, so the items are inspected exactly as buildItems
    // set them.
    root->buildItems (tree.context);

    // The order is depth first: root 0, a 1, a's children 2 and 3, and b 4 only after a's whole
    // subtree.
    EXPECT_EQ (tree.context.count, 5u);
    EXPECT_EQ (root->itemIndex, 0u);
    EXPECT_EQ (a->itemIndex, 1u);
    EXPECT_EQ (a1->itemIndex, 2u);
    EXPECT_EQ (a2->itemIndex, 3u);
    EXPECT_EQ (b->itemIndex, 4u);

    const auto& rootItem = layout::getItem (tree.context, 0);
    EXPECT_EQ (rootItem.firstChild, 1u);
    EXPECT_EQ (rootItem.nextSibling, layout::none);
    // The root has no inserted state because it sits under no item. Both fixed states follow from
    // its nonzero width 300 and height 200.
    EXPECT_EQ (rootItem.flags, 0x013u | layout::state::fixedWidth | layout::state::fixedHeight);
    EXPECT_EQ (rootItem.size[0], 300);
    EXPECT_EQ (rootItem.size[1], 200);

    const auto& aItem = layout::getItem (tree.context, 1);
    EXPECT_EQ (aItem.firstChild, 2u);
    // a's next sibling skips its own subtree (items 2 and 3) and is b at 4.
    EXPECT_EQ (aItem.nextSibling, 4u);
    EXPECT_EQ (aItem.flags, 0x0A0u | layout::state::inserted);
    EXPECT_EQ (aItem.margins[0], 1);
    EXPECT_EQ (aItem.margins[1], 2);
    EXPECT_EQ (aItem.margins[2], 3);
    EXPECT_EQ (aItem.margins[3], 4);

    EXPECT_EQ (layout::getItem (tree.context, 2).nextSibling, 3u);
    // Item 2 has width 10 and height 0, so only its width is fixed; item 3 is the reverse, with
    // height 20 and width 0.
    EXPECT_EQ (layout::getItem (tree.context, 2).flags, layout::state::inserted | layout::state::fixedWidth);
    EXPECT_EQ (layout::getItem (tree.context, 3).flags, layout::state::inserted | layout::state::fixedHeight);
    EXPECT_EQ (layout::getItem (tree.context, 3).nextSibling, layout::none);
}

TEST (LayoutComp, BoundsLandOnTheComponents)
{
    NodeTree tree;
    auto root = tree.addRoot (100, 50);

    auto filled = tree.add (root.get(), layout::behave::fill);
    filled->margins[0] = 5;
    filled->margins[1] = 6;
    filled->margins[2] = 7;
    filled->margins[3] = 8;

    auto corner = tree.add (root.get(), layout::behave::bottom | layout::behave::right, 10, 10);
    corner->margins[0] = 5;
    corner->margins[1] = 6;
    corner->margins[2] = 7;
    corner->margins[3] = 8;

    auto strip = tree.add (root.get(), layout::behave::left | layout::behave::top, 100, 20);
    strip->contain = layout::contain::row;
    auto first = tree.add (strip.get(), layout::behave::hfill);
    auto second = tree.add (strip.get(), layout::behave::hfill);
    auto third = tree.add (strip.get(), layout::behave::hfill);

    // With fill and margins 5, 6, 7, 8 in 100 by 50, the node is 100 - 5 - 7 = 88 wide and 50 - 6
    // - 8 = 36 high. The corner sits at 100 - 7 - 10 = 83 and 50 - 8 - 10 = 32.
    tree.performLayout (*root);

    expectBounds (*root, { 0, 0, 100, 50 });
    expectBounds (*filled, { 5, 6, 88, 36 });
    expectBounds (*corner, { 83, 32, 10, 10 });
    expectBounds (*strip, { 0, 0, 100, 20 });
    // Three hfill children share 100 as 33, 33 and 34, so the last one takes the leftover unit.
    EXPECT_EQ (first->component->getX(), 0);
    EXPECT_EQ (first->component->getWidth(), 33);
    EXPECT_EQ (second->component->getX(), 33);
    EXPECT_EQ (second->component->getWidth(), 33);
    EXPECT_EQ (third->component->getX(), 66);
    EXPECT_EQ (third->component->getWidth(), 34);
}

TEST (LayoutComp, ANegativeExtentBecomesAnEmptyComponent)
{
    NodeTree tree;
    auto root = tree.addRoot (100, 0, layout::contain::row | layout::contain::wrap | layout::contain::start);

    auto pastTheEdge = tree.add (root.get(), layout::behave::left | layout::behave::top, 10, 10);
    pastTheEdge->margins[0] = 120;

    tree.performLayout (*root);

    // A margin of 120 puts the child past the row's far edge at 100, so the engine's width is 100
    // - 120 = -20. The component still stays visible at x 120, with width 0.
    EXPECT_EQ (layout::getRect (tree.context, pastTheEdge->itemIndex).width, -20);
    EXPECT_TRUE (pastTheEdge->component->isVisible());
    EXPECT_EQ (pastTheEdge->component->getX(), 120);
    EXPECT_EQ (pastTheEdge->component->getWidth(), 0);
}

TEST (LayoutComp, AnInvisibleNodeHidesItsWholeSubtree)
{
    NodeTree tree;
    auto root = tree.addRoot (100, 50);

    auto page = tree.add (root.get(), layout::behave::fill);
    auto pageChild = tree.add (page.get(), layout::behave::fill);
    auto pageGrandchild = tree.add (pageChild.get(), 0, 10, 10);
    auto other = tree.add (root.get(), 0, 20, 20);

    tree.performLayout (*root);
    ASSERT_TRUE (pageGrandchild->component->isVisible());
    EXPECT_EQ (tree.context.count, 5u);

    page->visible = false;
    tree.performLayout (*root);

    // Only the root and other get items; no item is made for the hidden page or anything below it.
    EXPECT_EQ (tree.context.count, 2u);

    for (auto* node : { page.get(), pageChild.get(), pageGrandchild.get() })
        expectLeftOut (*node);

    EXPECT_EQ (other->itemIndex, 1u);
    // other now takes item 1 and is centred in the root: (100 - 20) / 2 = 40 and (50 - 20) / 2 =
    // 15.
    expectBounds (*other, { 40, 15, 20, 20 });

    // Shown again, the page comes back at its rectangle.
    page->visible = true;
    tree.performLayout (*root);
    expectBounds (*page, { 0, 0, 100, 50 });
    // The grandchild lands at 45, 20, the centre of the full-size page for a 10 by 10 item.
    expectBounds (*pageGrandchild, { 45, 20, 10, 10 });
}

TEST (LayoutComp, ANodeUnderAParentWithoutItemGetsNone)
{
    NodeTree tree;
    // Passing this node as the layout root still gives no items, because it lacks isRoot.
    auto top = tree.add (nullptr, 0, 100, 50);   // not the root: it has neither a parent item nor the root's mark
    auto child = tree.add (top.get(), 0, 10, 10);
    auto grandchild = tree.add (child.get(), 0, 5, 5);

    tree.performLayout (*top);

    EXPECT_EQ (tree.context.count, 0u);

    for (auto* node : { top.get(), child.get(), grandchild.get() })
        expectLeftOut (*node);
}

TEST (LayoutComp, AnInvisibleRootLeavesNothingToLayOut)
{
    NodeTree tree;
    auto root = tree.addRoot (100, 50);
    auto child = tree.add (root.get(), 0, 10, 10);

    tree.performLayout (*root);
    ASSERT_TRUE (child->component->isVisible());

    root->visible = false;
    tree.performLayout (*root);

    // A hidden root gives no item to itself or to anything below it.
    EXPECT_EQ (tree.context.count, 0u);

    for (auto* node : { root.get(), child.get() })
        expectLeftOut (*node);
}

TEST (LayoutComp, AnIndexFromAnOlderLayoutCountsAsNone)
{
    NodeTree tree;
    auto root = tree.addRoot (100, 50);
    auto child = tree.add (root.get(), 0, 10, 10);

    tree.performLayout (*root);
    ASSERT_EQ (child->itemIndex, 1u);

    // After the reset the count is 0, so the kept index 1 is out of range and applyResults treats
    // it like none, hiding the component.
    layout::reset (tree.context);
    child->applyResults (tree.context);
    EXPECT_FALSE (child->component->isVisible());
}

TEST (LayoutComp, ANodeWithoutComponentIsPassedOver)
{
    NodeTree tree;
    auto root = tree.addRoot (100, 50);

    LayoutComp::Ptr bare (new LayoutComp (nullptr));
    root->addChild (bare);
    auto below = tree.add (bare.get(), 0, 10, 10);

    tree.performLayout (*root);

    // A node without a component still takes an item and passes layout on to its children. below
    // is centred at 45, 20 in the 100 by 50 root.
    EXPECT_EQ (bare->itemIndex, 1u);
    expectBounds (*below, { 45, 20, 10, 10 });
}

TEST (LayoutComp, ReleasingTheRootReleasesTheTree)
{
    juce::Component component;
    LayoutComp::Ptr root (new LayoutComp (&component));
    LayoutComp::Ptr child (new LayoutComp (&component));
    root->addChild (child);

    // The two references are the local child and the root's children list.
    EXPECT_EQ (child->getReferenceCount(), 2);
    root = nullptr;
    // Dropping the root releases the reference that its children list held.
    EXPECT_EQ (child->getReferenceCount(), 1);
}
