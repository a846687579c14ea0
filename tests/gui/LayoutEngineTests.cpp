// The layout engine's context: its block, its items and how they are linked.
#include <gtest/gtest.h>

#include "gui/layout/LayoutEngine.h"
#include "tests/support/AllocationCounter.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace layout = vf::gui::layout;

namespace
{
    /** Fills every field of the item with something no fresh item has. */
    void scribble (layout::Context& context, std::uint32_t id)
    {
        // Takes the item by reference so the direct field writes below land in the context's own
        // storage.
        auto& item = layout::getItem (context, id);
        // 0x1FFF sets every bit from 0x001 through 0x1000, which covers every contain, behave,
        // break and state bit these tests use. A reset or reuse that clears only some groups of
        // flags would fail expectFresh.
        item.flags = 0x1FFF;
        item.firstChild = 7;
        item.nextSibling = 9;
        layout::setMargins (context, id, 1, 2, 3, 4);
        item.size[0] = 5;
        item.size[1] = 6;
        // The rect is written straight into the rect array, not through a setter. So expectFresh
        // passes only if a reused slot's rect is cleared as well as its item.
        context.rects[id] = { 11, 12, 13, 14 };
    }

    // The state a slot must have when newItem hands it out: no flags, both links set to
    // layout::none, zero margins and size, and an all-zero rect. It undoes each field scribble
    // sets.
    void expectFresh (const layout::Context& context, std::uint32_t id)
    {
        const auto& item = layout::getItem (context, id);
        EXPECT_EQ (item.flags, 0u);
        EXPECT_EQ (item.firstChild, layout::none);
        EXPECT_EQ (item.nextSibling, layout::none);

        for (auto margin : item.margins)
            EXPECT_EQ (margin, 0);

        EXPECT_EQ (item.size[0], 0);
        EXPECT_EQ (item.size[1], 0);

        const auto rect = layout::getRect (context, id);
        EXPECT_EQ (rect.x, 0);
        EXPECT_EQ (rect.y, 0);
        EXPECT_EQ (rect.width, 0);
        EXPECT_EQ (rect.height, 0);
    }

    /** The children of an item, in order. */
    std::vector<std::uint32_t> childrenOf (const layout::Context& context, std::uint32_t parent)
    {
        std::vector<std::uint32_t> ids;

        // Follows firstChild and then nextSibling until layout::none. The result is in link order,
        // which can differ from id order once appendSibling places an item mid-list.
        for (auto id = layout::getItem (context, parent).firstChild; id != layout::none; id = layout::getItem (context, id).nextSibling)
            ids.push_back (id);

        return ids;
    }

    /** The rects lie in the block just past the last item slot. */
    void expectOneBlock (const layout::Context& context)
    {
        // Items and rects share one allocation, with rects starting exactly capacity item slots
        // after items. Every growth or reserve must therefore move and re-point both together.
        EXPECT_EQ (static_cast<const void*> (context.rects), static_cast<const void*> (context.items + context.capacity));
    }
}

//==============================================================================
TEST (LayoutContext, StartsEmptyAndEndsEmpty)
{
    layout::Context context;
    EXPECT_EQ (context.items, nullptr);
    EXPECT_EQ (context.rects, nullptr);
    EXPECT_EQ (context.capacity, 0u);
    EXPECT_EQ (context.count, 0u);

    // The first newItem allocates a block. destroy must then return every field to the default
    // state checked above.
    layout::newItem (context);
    layout::destroy (context);
    EXPECT_EQ (context.items, nullptr);
    EXPECT_EQ (context.rects, nullptr);
    EXPECT_EQ (context.capacity, 0u);
    EXPECT_EQ (context.count, 0u);

    // destroy is repeatable, and init on a destroyed context does not allocate a block.
    layout::destroy (context);   // a second time frees nothing
    layout::init (context);
    EXPECT_EQ (context.capacity, 0u);
}

TEST (LayoutContext, RunIfItemsOnAnEmptyContextDoesNothing)
{
    layout::Context context;
    // With no items, runIfItems neither allocates nor adds items, and this holds both before and
    // after a block is reserved.
    layout::runIfItems (context);
    EXPECT_EQ (context.items, nullptr);
    EXPECT_EQ (context.count, 0u);

    layout::reserve (context, 1024);
    layout::runIfItems (context);
    EXPECT_EQ (context.count, 0u);
}

TEST (LayoutContext, GrowsFrom32ByFourTimesAndKeepsTheItems)
{
    layout::Context context;

    // 129 items cross two growth steps: ids 0 to 31 fit in 32 slots, 32 to 127 in 128, and id 128
    // forces 512. The margins store i and -i so the copy made at each growth can be checked
    // afterwards.
    for (std::uint32_t i = 0; i < 129; ++i)
    {
        const auto id = layout::newItem (context);
        ASSERT_EQ (id, i);
        layout::setMargins (context, id, (std::int16_t) i, 0, 0, (std::int16_t) -i);

        // Example: after item 31 the capacity is still 32, but item 32 needs slot 33 and grows it
        // to 128. Item 128 grows it to 512, which is 128 times 4.
        const auto expectedCapacity = i < 32 ? 32u : i < 128 ? 128u : 512u;
        EXPECT_EQ (context.capacity, expectedCapacity) << "after item " << i;
        expectOneBlock (context);
    }

    EXPECT_EQ (context.count, 129u);

    for (std::uint32_t i = 0; i < 129; ++i)
    {
        EXPECT_EQ (layout::getItem (context, i).margins[0], (std::int16_t) i);
        EXPECT_EQ (layout::getItem (context, i).margins[3], (std::int16_t) -i);
    }
}

TEST (LayoutContext, GrowthRule)
{
    // Zero grows to 32, and any other capacity up to the limit grows to four times itself.
    EXPECT_EQ (layout::grownCapacity (0), 32u);
    EXPECT_EQ (layout::grownCapacity (32), 128u);
    EXPECT_EQ (layout::grownCapacity (1024), 4096u);
    EXPECT_EQ (layout::grownCapacity (4096), 16384u);

    // Four times a large capacity would not fit the ids: growth stops at the largest capacity.
    EXPECT_EQ (layout::grownCapacity (0x40000000u), layout::maxCapacity);
    // Once at maxCapacity, growing returns the same value, so a full context cannot grow further.
    EXPECT_EQ (layout::grownCapacity (layout::maxCapacity), layout::maxCapacity);
}

TEST (LayoutContext, ReserveGrowsOnlyAndKeepsTheItems)
{
    layout::Context context;
    // reserve gives exactly the requested capacity, not a rounded growth step: 1024 lies between
    // the steps 512 and 2048.
    ASSERT_TRUE (layout::reserve (context, 1024));
    EXPECT_EQ (context.capacity, 1024u);
    EXPECT_EQ (context.count, 0u);
    expectOneBlock (context);

    const auto first = layout::newItem (context);
    layout::setSize (context, first, 123, 45);

    auto* const block = context.items;
    // A request below the current capacity still succeeds and leaves the block where it was.
    EXPECT_TRUE (layout::reserve (context, 100));
    EXPECT_EQ (context.capacity, 1024u);
    EXPECT_EQ (context.items, block);

    // A real growth moves the block but keeps the count and the contents of every slot already
    // handed out.
    ASSERT_TRUE (layout::reserve (context, 4096));
    EXPECT_EQ (context.capacity, 4096u);
    EXPECT_EQ (context.count, 1u);
    EXPECT_EQ (layout::getItem (context, first).size[0], 123);
    EXPECT_EQ (layout::getItem (context, first).size[1], 45);
    expectOneBlock (context);
}

TEST (LayoutContext, ResetKeepsTheBlockAndHandsOutFreshItemsFromZero)
{
    layout::Context context;
    layout::reserve (context, 1024);

    for (int i = 0; i < 3; ++i)
        scribble (context, layout::newItem (context));

    auto* const block = context.items;
    // reset only rewinds the count: the block and capacity stay as they were.
    layout::reset (context);
    EXPECT_EQ (context.count, 0u);
    EXPECT_EQ (context.capacity, 1024u);
    EXPECT_EQ (context.items, block);

    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // Ids start again at zero, and each reused slot must come out fresh even though scribble
        // filled it.
        ASSERT_EQ (layout::newItem (context), i);
        expectFresh (context, i);
    }
}

TEST (LayoutContext, SettersTouchOnlyTheirOwnBits)
{
    layout::Context context;
    const auto id = layout::newItem (context);
    auto& item = layout::getItem (context, id);

    layout::setContain (context, id, layout::contain::column | layout::contain::wrap);
    layout::setBehave (context, id, layout::behave::fill | layout::behave::lineBreak);
    layout::setSize (context, id, 10, 0);
    // The expected value is built from separate groups: 0x007 for the contain value, 0x1E0 for
    // fill, 0x200 for the break bit, plus fixedWidth. Only the width is nonzero, so only
    // fixedWidth is set.
    EXPECT_EQ (item.flags, 0x007u | 0x1E0u | 0x200u | layout::state::fixedWidth);

    layout::setContain (context, id, layout::contain::row | layout::contain::justify);
    // A new contain value replaces only the contain bits. The behave bits, the break bit and
    // fixedWidth stay as they were.
    EXPECT_EQ (item.flags, 0x01Au | 0x1E0u | 0x200u | layout::state::fixedWidth);

    // Behave replaces "break" too, unless the new value carries it.
    layout::setBehave (context, id, layout::behave::left);
    EXPECT_EQ (item.flags, 0x01Au | 0x020u | layout::state::fixedWidth);

    // Each axis has its own fixed flag, set by any nonzero size, negative ones included. Here the
    // zero width clears fixedWidth and the -3 height sets fixedHeight.
    layout::setSize (context, id, 0, -3);
    EXPECT_EQ (item.flags, 0x01Au | 0x020u | layout::state::fixedHeight);
    EXPECT_EQ (item.size[0], 0);
    EXPECT_EQ (item.size[1], -3);

    layout::setSize (context, id, 0, 0);
    EXPECT_EQ (item.flags, 0x01Au | 0x020u);

    // Margins are stored as signed values in argument order.
    layout::setMargins (context, id, 1, -2, 3, -4);
    EXPECT_EQ (item.margins[0], 1);
    EXPECT_EQ (item.margins[1], -2);
    EXPECT_EQ (item.margins[2], 3);
    EXPECT_EQ (item.margins[3], -4);
}

TEST (LayoutContext, FlagValuesFollowTheTemplateWords)
{
    using namespace layout::contain;
    using namespace layout::behave;

    // flex is another name for row. nowrap and middle are zero, so they add no bits. top and
    // bottom sit one bit above left and right.
    EXPECT_EQ (flex, row);
    EXPECT_EQ (nowrap, 0u);
    EXPECT_EQ (middle, 0u);
    EXPECT_EQ (start | end, justify);
    EXPECT_EQ (hfill, left | right);
    EXPECT_EQ (vfill, top | bottom);
    EXPECT_EQ (fill, hfill | vfill);
    EXPECT_EQ (top, left << 1);
    EXPECT_EQ (bottom, right << 1);
    // The centred values are zero, meaning an item with no horizontal or vertical behave bits is
    // centred on that axis.
    EXPECT_EQ (hcenter | vcenter | center, 0u);
    EXPECT_EQ (lineBreak, 0x200u);
    EXPECT_EQ (layout::state::fixedHeight, layout::state::fixedWidth << 1);
}

TEST (LayoutContext, InsertAppendsAtTheEndAndMarksTheChild)
{
    layout::Context context;
    const auto parent = layout::newItem (context);
    const auto a = layout::newItem (context);
    const auto b = layout::newItem (context);
    const auto c = layout::newItem (context);
    const auto d = layout::newItem (context);

    // insert appends at the end of the parent's child list, so the insertion order is the order
    // childrenOf returns.
    layout::insert (context, parent, a);
    EXPECT_EQ (childrenOf (context, parent), (std::vector<std::uint32_t> { a }));

    layout::insert (context, parent, b);
    layout::insert (context, parent, c);
    EXPECT_EQ (childrenOf (context, parent), (std::vector<std::uint32_t> { a, b, c }));

    // A sibling appended after an earlier child goes right behind it, not at the end.
    layout::appendSibling (context, a, d);
    EXPECT_EQ (childrenOf (context, parent), (std::vector<std::uint32_t> { a, d, b, c }));

    // The inserted state is set on every child, including the one placed by appendSibling. The
    // parent is never inserted itself, so it stays unmarked.
    for (auto id : { a, b, c, d })
        EXPECT_NE (layout::getItem (context, id).flags & layout::state::inserted, 0u);

    EXPECT_EQ (layout::getItem (context, parent).flags & layout::state::inserted, 0u);
}

TEST (LayoutContext, ARunAllocatesNothing)
{
    layout::Context context;
    layout::reserve (context, 1024);

    const auto root = layout::newItem (context);
    layout::setContain (context, root, layout::contain::column);
    layout::setSize (context, root, 200, 100);

    // The tree is a 200 by 100 column holding 8 wrapping rows of 5 leaves each, 50 by 10 apiece.
    // That makes 49 items in all, well inside the 1024 reserved slots.
    for (int i = 0; i < 8; ++i)
    {
        const auto line = layout::newItem (context);
        layout::setContain (context, line, layout::contain::row | layout::contain::wrap);
        layout::setBehave (context, line, layout::behave::hfill);
        layout::insert (context, root, line);

        for (int j = 0; j < 5; ++j)
        {
            const auto leaf = layout::newItem (context);
            layout::setSize (context, leaf, 50, 10);
            layout::insert (context, line, leaf);
        }
    }

    // Counting starts only after the tree is built. run may work only inside the existing block
    // and must not allocate any scratch memory of its own.
    ScopedAllocationCounter allocations;
    layout::run (context);
    EXPECT_EQ (allocations.count(), 0u);
}

//==============================================================================
namespace
{
    /** Lowers the process's address-space limit to what it uses now plus some headroom, so that
        a large block can be asked for and refused without the machine's memory mattering; the
        old limit comes back at the end of the scope. */
    class ScopedAddressSpaceLimit
    {
    public:
        explicit ScopedAddressSpaceLimit (size_t headroomBytes)
        {
            // The old limit is saved whole so that the destructor can restore both its soft and
            // hard values.
            getrlimit (RLIMIT_AS, &previous);

            size_t pages = 0;
            // The first field of /proc/self/statm is the process's total size in pages. If it
            // cannot be read, pages stays zero and the limit is not lowered.
            std::ifstream ("/proc/self/statm") >> pages;

            auto lowered = previous;
            // The new soft limit is the current size in bytes plus the headroom. Example: 10000
            // pages of 4096 bytes plus 64 MiB gives about 105 MiB.
            lowered.rlim_cur = (rlim_t) (pages * (size_t) sysconf (_SC_PAGESIZE) + headroomBytes);
            // The limit is active only when the size was read and setrlimit accepted the new
            // value. Callers skip their checks otherwise.
            active = pages > 0 && setrlimit (RLIMIT_AS, &lowered) == 0;
        }

        ~ScopedAddressSpaceLimit()
        {
            // Puts the saved limit back even when lowering failed.
            setrlimit (RLIMIT_AS, &previous);
        }

        bool isActive() const { return active; }

    private:
        rlimit previous {};
        bool active = false;
    };
}

TEST (LayoutContext, AFailedGrowthKeepsTheOldBlockAndAddsNothing)
{
    // At 32 bytes per slot, across the item and the rect together, 2^20 slots take 32 MiB, and
    // four times that is 128 MiB.
    constexpr std::uint32_t slots = 1u << 20;   // 32 MiB; growing it needs 128 MiB

    layout::Context context;
    ASSERT_TRUE (layout::reserve (context, slots));

    // Each item's width holds its id cast to int16, so the checks below compare against the same
    // cast.
    for (std::uint32_t i = 0; i < slots; ++i)
        layout::setSize (context, layout::newItem (context), (std::int16_t) i, 1);

    auto* const block = context.items;
    auto* const rects = context.rects;

    {
        // 64 MiB of headroom is less than the 128 MiB a growth needs, so both the reserve and the
        // growth inside newItem fail.
        ScopedAddressSpaceLimit limit (64u << 20);

        // GTEST_SKIP leaves the test body, and the destructor still restores the limit.
        if (! limit.isActive())
            GTEST_SKIP() << "the address-space limit cannot be lowered here";

        // reserve reports a failed allocation as false. newItem reports a failed growth as
        // layout::none, and it can do so repeatedly without changing any state.
        EXPECT_FALSE (layout::reserve (context, slots * 16));
        EXPECT_EQ (layout::newItem (context), layout::none);
        EXPECT_EQ (layout::newItem (context), layout::none);
    }

    // After the failures the old block, the rect pointer, the capacity, the count and the contents
    // are all unchanged.
    EXPECT_EQ (context.items, block);
    EXPECT_EQ (context.rects, rects);
    EXPECT_EQ (context.capacity, slots);
    EXPECT_EQ (context.count, slots);

    for (auto id : { 0u, 12345u, slots - 1 })
    {
        EXPECT_EQ (layout::getItem (context, id).size[0], (std::int16_t) id);
        EXPECT_EQ (layout::getItem (context, id).size[1], 1);
    }

    // With the memory back, the same context grows as usual.
    EXPECT_EQ (layout::newItem (context), slots);
    EXPECT_EQ (context.capacity, slots * 4);
}
