/*
 * Lays out a tree of items kept in one realloc'd block. newItem hands out ids in order and grows
 * the block, the set functions fill an item and insert links it under its parent, and run walks
 * the tree from item 0. On each axis calcSize goes bottom-up, leaving every rect with its start
 * margin and needed extent, and arrange goes top-down, making positions absolute by adding each
 * parent's placed position. The horizontal axis is finished before the vertical one, because a
 * wrapping row's height depends on the breaks its horizontal arrangement marks.
 */
#include "gui/layout/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <type_traits>

namespace vf::gui::layout
{
static_assert (std::is_trivially_copyable_v<Item> && std::is_trivially_copyable_v<Rect>,
               "the block is moved with realloc");

namespace
{
    using int16 = std::int16_t;
    using uint32 = std::uint32_t;

    /** Reduces a sum or difference to 16 bits, as a two's-complement int16 store would. */
    constexpr int16 wrap16 (int value) noexcept
    {
        // Masking keeps the low 16 bits; 0x8000 or more then drops by 0x10000, so 40000 gives
        // 40000 - 65536 = -25536.
        const auto low = value & 0xFFFF;
        return (int16) (low >= 0x8000 ? low - 0x10000 : low);
    }

    static_assert (wrap16 (32767 + 1) == -32768 && wrap16 (-32768 - 1) == 32767 && wrap16 (-11) == -11);

    /** A float truncated toward zero, as an int that agrees with it modulo 2^16 (all that a
        coordinate keeps), without the undefined conversion of values beyond the int range. */
    int truncated (float value) noexcept
    {
        // Below 2^31 in magnitude the direct conversion is defined. Larger finite values are
        // truncated and reduced with fmod, which keeps the sign and stays congruent modulo 65536.
        if (std::abs (value) < 2147483648.0f)
            return (int) value;   // the conversion itself truncates toward zero

        return (int) std::fmod (std::trunc (value), 65536.0f);
    }

    enum class Placement { centre, start, end, fill };

    /** The item's placement on the axis: the vertical behave bits are the horizontal ones
        shifted left by one. */
    Placement placementOn (uint32 flags, int axis) noexcept
    {
        // Shifting by the axis lines top and bottom up with left and right. For example, vfill
        // (0x140) shifted by one is 0xA0, which means fill, while on axis 0 it masks to 0 and
        // means centre.
        switch (((flags & behave::mask) >> axis) & behave::hfill)
        {
            case behave::left:  return Placement::start;
            case behave::right: return Placement::end;
            case behave::hfill: return Placement::fill;
            default:            return Placement::centre;
        }
    }

    /** Whether the item's extent on the axis is its own fixed size. */
    bool isFixedOn (uint32 flags, int axis) noexcept
    {
        // The same shift trick applies: fixedHeight shifted by one is fixedWidth, and on axis 0
        // the height bit falls outside fixedWidth.
        return (((flags & (state::fixedWidth | state::fixedHeight)) >> axis) & state::fixedWidth) != 0;
    }

    bool carriesBreak (const Item& item) noexcept
    {
        return (item.flags & behave::lineBreak) != 0;
    }

    int16& positionOf (Rect& rect, int axis) noexcept   { return axis == 0 ? rect.x : rect.y; }
    int16& extentOf (Rect& rect, int axis) noexcept     { return axis == 0 ? rect.width : rect.height; }
    int16 startMargin (const Item& item, int axis) noexcept { return item.margins[axis]; }
    int16 endMargin (const Item& item, int axis) noexcept   { return item.margins[2 + axis]; }

    /** A child's outer size on the axis: position (still its start margin) + extent + end margin. */
    int16 outerSize (Context& context, uint32 id, int axis) noexcept
    {
        auto& rect = context.rects[id];
        // This is only meaningful while the position still holds the start margin, that is, after
        // calcSize on this axis and before the child is arranged on it.
        return wrap16 (positionOf (rect, axis) + extentOf (rect, axis) + endMargin (context.items[id], axis));
    }

    /** The children end to end. */
    int16 stackedSize (Context& context, uint32 parent, int axis) noexcept
    {
        int16 sum = 0;

        for (auto id = context.items[parent].firstChild; id != none; id = context.items[id].nextSibling)
            sum = wrap16 (sum + outerSize (context, id, axis));

        return sum;
    }

    /** The children on top of one another. */
    int16 overlaySize (Context& context, uint32 parent, int axis) noexcept
    {
        int16 largest = 0;

        for (auto id = context.items[parent].firstChild; id != none; id = context.items[id].nextSibling)
            largest = std::max (largest, outerSize (context, id, axis));

        return largest;
    }

    /** The longest of the lines that the breaks separate. */
    int16 wrappedStackedSize (Context& context, uint32 parent, int axis) noexcept
    {
        int16 line = 0, best = 0;

        for (auto id = context.items[parent].firstChild; id != none; id = context.items[id].nextSibling)
        {
            // A break closes the previous line before this child is counted. In this horizontal
            // size pass the only breaks are those already in the flags when the run starts.
            if (carriesBreak (context.items[id]))
            {
                best = std::max (best, line);
                line = 0;
            }

            line = wrap16 (line + outerSize (context, id, axis));
        }

        return std::max (best, line);
    }

    /** The lines that the breaks separate, each as thick as its thickest child, one after another. */
    int16 wrappedOverlaySize (Context& context, uint32 parent, int axis) noexcept
    {
        int16 line = 0, total = 0;

        for (auto id = context.items[parent].firstChild; id != none; id = context.items[id].nextSibling)
        {
            if (carriesBreak (context.items[id]))
            {
                total = wrap16 (total + line);
                line = 0;
            }

            line = std::max (line, outerSize (context, id, axis));
        }

        return wrap16 (total + line);
    }

    /** Moves the block to one of the given number of slots; false, with the old block kept,
        when that fails. The rects are not carried over: they no longer start where they did. */
    bool reallocate (Context& context, uint32 newCapacity) noexcept
    {
        const auto bytes = (size_t) newCapacity * (sizeof (Item) + sizeof (Rect));

        // A zero-byte request is refused rather than passed to realloc, whose result for zero
        // bytes is left to the implementation.
        if (bytes == 0)
            return false;

        // realloc keeps the old bytes up to the smaller size, which covers the items at the front
        // of the block.
        auto* block = std::realloc (context.items, bytes);

        if (block == nullptr)
            return false;

        context.items = static_cast<Item*> (block);
        // The rects start right past the capacity item slots, so every growth moves them.
        context.rects = reinterpret_cast<Rect*> (context.items + newCapacity);
        context.capacity = newCapacity;
        return true;
    }
} // namespace

//==============================================================================
Context::~Context()
{
    // free on a null block does nothing, so an empty context is destroyed without effect.
    destroy (*this);
}

void init (Context& context) noexcept
{
    context.items = nullptr;
    context.rects = nullptr;
    context.capacity = 0;
    context.count = 0;
}

bool reserve (Context& context, uint32 n) noexcept
{
    // The block never shrinks: n at or below the capacity succeeds unchanged.
    if (n <= context.capacity)
        return true;

    return reallocate (context, n);
}

void reset (Context& context) noexcept
{
    // Old items and rects stay in the block, but newItem clears every slot it hands out again.
    context.count = 0;
}

void destroy (Context& context) noexcept
{
    std::free (context.items);
    init (context);
}

uint32 grownCapacity (uint32 capacity) noexcept
{
    if (capacity == 0)
        return 32;

    // The steps are 32, 128, 512 and so on. The product is taken in 64 bits so that a capacity
    // above 2^30 cannot overflow before it is held to maxCapacity.
    return (uint32) std::min<std::uint64_t> ((std::uint64_t) capacity * 4, maxCapacity);
}

uint32 newItem (Context& context) noexcept
{
    const auto id = context.count;

    // A count equal to none means every id below maxCapacity is taken, and none itself cannot be
    // handed out.
    if (id == none)
        return none;

    if (id >= context.capacity)
    {
        const auto grown = grownCapacity (context.capacity);

        // The grown block must leave room for id. When it cannot, or realloc fails, count is
        // unchanged and the old block stays.
        if (grown <= id || ! reallocate (context, grown))
            return none;
    }

    context.count = id + 1;

    // Every field is written, because a slot reused after reset or fresh from realloc holds old
    // bytes.
    auto& item = context.items[id];
    item.flags = 0;
    item.firstChild = none;
    item.nextSibling = none;
    std::fill (std::begin (item.margins), std::end (item.margins), int16 (0));
    std::fill (std::begin (item.size), std::end (item.size), int16 (0));

    context.rects[id] = {};
    return id;
}

void setContain (Context& context, uint32 id, uint32 value) noexcept
{
    auto& flags = context.items[id].flags;
    // value is ORed in as given, so the caller keeps it within contain::mask; otherwise other
    // fields would change too.
    flags = (flags & ~contain::mask) | value;
}

void setBehave (Context& context, uint32 id, uint32 value) noexcept
{
    auto& flags = context.items[id].flags;
    flags = (flags & ~behave::mask) | value;
}

void setMargins (Context& context, uint32 id, int16 left, int16 top, int16 right, int16 bottom) noexcept
{
    auto& margins = context.items[id].margins;
    margins[0] = left;
    margins[1] = top;
    margins[2] = right;
    margins[3] = bottom;
}

void setSize (Context& context, uint32 id, int16 width, int16 height) noexcept
{
    auto& item = context.items[id];
    item.size[0] = width;
    item.size[1] = height;

    // Both fixed bits are cleared first, so a later call with 0 makes that extent computed again.
    item.flags &= ~(state::fixedWidth | state::fixedHeight);

    if (width != 0)
        item.flags |= state::fixedWidth;

    if (height != 0)
        item.flags |= state::fixedHeight;
}

void insert (Context& context, uint32 parent, uint32 child) noexcept
{
    auto& parentItem = context.items[parent];

    if (parentItem.firstChild == none)
    {
        parentItem.firstChild = child;
        // Only this path marks the child itself; the other path leaves it to appendSibling.
        context.items[child].flags |= state::inserted;
        return;
    }

    // Inserting walks to the last sibling, so adding n children one by one takes quadratic time in
    // all.
    auto last = parentItem.firstChild;

    while (context.items[last].nextSibling != none)
        last = context.items[last].nextSibling;

    appendSibling (context, last, child);
}

void appendSibling (Context& context, uint32 earlier, uint32 later) noexcept
{
    auto& earlierItem = context.items[earlier];
    auto& laterItem = context.items[later];

    // later takes over earlier's old successor, so this also splices into the middle of a list.
    // later's own old link is overwritten, so it must not already be linked.
    laterItem.nextSibling = earlierItem.nextSibling;
    laterItem.flags |= state::inserted;
    earlierItem.nextSibling = later;
}

void run (Context& context) noexcept
{
    // arrangeStacked on axis 0 marks the line breaks of wrapping rows, and calcSize on axis 1 then
    // sums those lines' heights.
    calcSize (context, 0, 0);
    arrange (context, 0, 0);
    calcSize (context, 0, 1);
    arrange (context, 0, 1);
}

void runIfItems (Context& context) noexcept
{
    // run reads item 0 unchecked, hence the guard for an empty context.
    if (context.count > 0)
        run (context);
}

Rect getRect (const Context& context, uint32 id) noexcept
{
    return context.rects[id];
}

Item& getItem (Context& context, uint32 id) noexcept
{
    return context.items[id];
}

const Item& getItem (const Context& context, uint32 id) noexcept
{
    return context.items[id];
}

//==============================================================================
void calcSize (Context& context, uint32 id, int axis) noexcept
{
    // Children come first, so each parent's size can be read from its children's rects.
    for (auto child = context.items[id].firstChild; child != none; child = context.items[child].nextSibling)
        calcSize (context, child, axis);

    const auto& item = context.items[id];
    auto& rect = context.rects[id];
    positionOf (rect, axis) = startMargin (item, axis);

    // A fixed extent overrides the children, though they were still sized above because arrange
    // needs their sizes.
    if (item.size[axis] != 0)
    {
        extentOf (rect, axis) = item.size[axis];
        return;
    }

    int16 size = 0;

    // Only the low three bits pick the model, so justify bits do not affect sizing: row is 2,
    // column is 3 and wrap adds 4. Any other value, including layout with wrap, is sized as an
    // overlay.
    switch (item.flags & 7)
    {
        case contain::row:
            size = axis == 0 ? stackedSize (context, id, axis) : overlaySize (context, id, axis);
            break;

        case contain::column:
        case contain::column | contain::wrap:
            // A wrapping column is sized as one column; its vertical arrangement sets its width.
            size = axis == 0 ? overlaySize (context, id, axis) : stackedSize (context, id, axis);
            break;

        case contain::row | contain::wrap:
            size = axis == 0 ? wrappedStackedSize (context, id, axis) : wrappedOverlaySize (context, id, axis);
            break;

        default:
            size = overlaySize (context, id, axis);
            break;
    }

    extentOf (rect, axis) = size;
}

void arrange (Context& context, uint32 id, int axis) noexcept
{
    const auto flags = context.items[id].flags;

    switch (flags & 7)
    {
        case contain::column | contain::wrap:
            // Both directions are settled in the vertical pass: the columns first, then how
            // they stand side by side, which gives the item its width. The move does not carry
            // the children's own subtrees along: those were placed horizontally already.
            if (axis == 1)
            {
                arrangeStacked (context, id, 1, true);
                const auto lineEnd = arrangeWrapped (context, id, 0);
                auto& rect = context.rects[id];
                // lineEnd counts from the item's own x: columns 40 and 60 thick at x = 10 give
                // 110, so the width is 100.
                rect.width = wrap16 (lineEnd - rect.x);
            }
            break;

        case contain::row | contain::wrap:
            // A wrapping row breaks into lines horizontally, then sets those lines one below
            // another vertically.
            if (axis == 0)
                arrangeStacked (context, id, 0, true);
            else
                arrangeWrapped (context, id, 1);
            break;

        case contain::row:
        case contain::column:
            // Bit 0 is 0 for row and 1 for column, so it names the stacking axis. On the other
            // axis each child is placed across the whole item.
            if ((int) (flags & 1) == axis)
            {
                arrangeStacked (context, id, axis, false);
            }
            else
            {
                auto& rect = context.rects[id];
                arrangeSqueezedRange (context, axis, context.items[id].firstChild, none,
                                      positionOf (rect, axis), extentOf (rect, axis));
            }
            break;

        default:
            arrangeOverlay (context, id, axis);
            break;
    }

    // A parent is arranged before its children, because each child uses its own placed rect as the
    // offset for its children.
    for (auto child = context.items[id].firstChild; child != none; child = context.items[child].nextSibling)
        arrange (context, child, axis);
}

void arrangeOverlay (Context& context, uint32 id, int axis) noexcept
{
    auto& rect = context.rects[id];
    // offset is the item's own placed position, and it is added to each child last to make that
    // child absolute.
    const int16 offset = positionOf (rect, axis);
    const int16 space = extentOf (rect, axis);

    for (auto child = context.items[id].firstChild; child != none; child = context.items[child].nextSibling)
    {
        const auto& item = context.items[child];
        auto& childRect = context.rects[child];
        auto& position = positionOf (childRect, axis);
        auto& extent = extentOf (childRect, axis);
        const auto startGap = startMargin (item, axis);
        const auto endGap = endMargin (item, axis);

        switch (placementOn (item.flags, axis))
        {
            // With the position at the start margin, take space 100, extent 20 and margins 10 and
            // 4: centre gives 10 + 40 - 4 = 46, end gives 76, and fill gives an extent of 86.
            case Placement::centre: position = wrap16 (position + (space - extent) / 2 - endGap); break;
            case Placement::end:    position = wrap16 (position + space - extent - startGap - endGap); break;
            case Placement::fill:   extent = std::max (int16 (0), wrap16 (space - position - endGap)); break;
            case Placement::start:  break;
        }

        position = wrap16 (position + offset);
    }
}

void arrangeSqueezedRange (Context& context, int axis, uint32 first, uint32 stop, int16 offset, int16 space) noexcept
{
    for (auto child = first; child != stop && child != none; child = context.items[child].nextSibling)
    {
        const auto& item = context.items[child];
        auto& childRect = context.rects[child];
        auto& position = positionOf (childRect, axis);
        auto& extent = extentOf (childRect, axis);
        const auto endGap = endMargin (item, axis);
        // room is what the band leaves between the child's margins, never negative. For example,
        // space 30, extent 50 and margins 2 and 3 give room 25, an extent of 25, and a centred
        // position of 2 + 2 - 3 = 1 before the offset.
        const auto room = std::max (int16 (0), wrap16 (space - position - endGap));

        switch (placementOn (item.flags, axis))
        {
            case Placement::centre:
                extent = std::min (extent, room);
                position = wrap16 (position + (space - extent) / 2 - endGap);
                break;

            case Placement::end:
                extent = std::min (extent, room);
                // An end placement measures from the band's start, so only the end margin counts.
                position = wrap16 (space - extent - endGap);
                break;

            case Placement::fill:
                extent = room;
                break;

            case Placement::start:
                extent = std::min (extent, room);
                break;
        }

        position = wrap16 (position + offset);
    }
}

int16 arrangeWrapped (Context& context, uint32 id, int axis) noexcept
{
    int16 offset = positionOf (context.rects[id], axis);
    int16 need = 0;
    auto lineStart = context.items[id].firstChild;

    for (auto child = lineStart; child != none; child = context.items[child].nextSibling)
    {
        if (carriesBreak (context.items[child]))
        {
            // The line ends before the breaking child, which begins the next line. A first child
            // carrying a break gives an empty line, 0 thick.
            arrangeSqueezedRange (context, axis, lineStart, child, offset, need);
            offset = wrap16 (offset + need);
            lineStart = child;
            need = 0;
        }

        // The child is not yet arranged on this axis, so its position is still its start margin.
        need = std::max (need, outerSize (context, child, axis));
    }

    // The last line needs no break to close it.
    arrangeSqueezedRange (context, axis, lineStart, none, offset, need);
    return wrap16 (offset + need);
}

void arrangeStacked (Context& context, uint32 id, int axis, bool wrap) noexcept
{
    auto* const items = context.items;
    auto* const rects = context.rects;

    const auto flags = items[id].flags;
    const int16 origin = positionOf (rects[id], axis);
    const int16 space = extentOf (rects[id], axis);
    // The sum is taken in 32 bits before becoming a float, so origin + space does not wrap.
    const auto end = (float) ((std::int32_t) origin + (std::int32_t) space);

    auto lineStart = items[id].firstChild;

    while (lineStart != none)
    {
        // First pass: what the line's children take, and where the line ends.
        int16 used = 0;
        uint32 fillCount = 0, squeezeCount = 0, total = 0;
        bool hardBreak = false;
        auto lineEnd = none;

        for (auto child = lineStart; child != none; child = items[child].nextSibling)
        {
            auto& item = items[child];
            auto& rect = rects[child];
            const auto position = positionOf (rect, axis);
            const auto endGap = endMargin (item, axis);
            int16 extend = 0;

            if (placementOn (item.flags, axis) == Placement::fill)
            {
                ++fillCount;
                // A filling child counts only its margins, because its size comes from the free
                // space.
                extend = wrap16 (used + position + endGap);   // its own extent does not count
            }
            else
            {
                // Fixed-size children never shrink; the others share a shortage on a non-wrapping
                // line.
                if (! isFixedOn (item.flags, axis))
                    ++squeezeCount;

                extend = wrap16 (used + position + extentOf (rect, axis) + endGap);
            }

            // The first child of a line never breaks.
            if (wrap && total > 0 && (extend > space || carriesBreak (item)))
            {
                // The breaking child is marked so that the other axis sees the same lines.
                // hardBreak is read before the mark, so it tells whether the break was explicit.
                lineEnd = child;
                hardBreak = carriesBreak (item);
                item.flags |= behave::lineBreak;
                break;
            }

            used = extend;
            ++total;
        }

        // How the line's free space (or its shortage) is shared out.
        const auto extra = wrap16 (space - used);
        float filler = 0.0f, spacer = 0.0f, lead = 0.0f, squeeze = 0.0f;

        if (extra > 0)
        {
            if (fillCount > 0)
            {
                // Fill children take all of the free space, leaving nothing for alignment; 5 spare
                // between two of them gives 2.5 each.
                filler = (float) extra / (float) fillCount;
            }
            else if (total > 0)
            {
                switch (flags & contain::justify)
                {
                    case contain::justify:
                        // A single child, the last line and a line ended by an explicit break stay packed.
                        if (total > 1 && (! wrap || (lineEnd != none && ! hardBreak)))
                            spacer = (float) extra / (float) (total - 1);
                        break;

                    case contain::end:
                        lead = (float) extra;
                        break;

                    case contain::start:
                        break;

                    default: // middle
                        // For example, 30 spare gives a lead of 15.
                        lead = (float) extra * 0.5f;
                        break;
                }
            }
        }
        else if (extra < 0 && ! wrap && squeezeCount > 0)
        {
            // Only non-wrapping lines squeeze: space 100, used 130 and three squeezable children
            // take 10 off each.
            squeeze = (float) extra / (float) squeezeCount;
        }

        // Second pass: x runs on as a float, so fractions carry from child to child.
        auto x = (float) origin;

        for (auto child = lineStart; child != lineEnd; child = items[child].nextSibling)
        {
            const auto& item = items[child];
            auto& rect = rects[child];
            auto& position = positionOf (rect, axis);
            auto& extent = extentOf (rect, axis);
            const auto endGap = endMargin (item, axis);

            // lead is the alignment offset for the first child and the spacer for every later one.
            x = x + ((float) position + lead);

            float x1 = 0.0f;

            if (placementOn (item.flags, axis) == Placement::fill)
                x1 = x + filler;
            else if (isFixedOn (item.flags, axis))
                x1 = x + (float) extent;
            else
                x1 = x + std::max (0.0f, (float) extent + squeeze);

            // Two fill children sharing 5 from x = 0 run from 0 to 2.5 and from 2.5 to 5. That
            // gives positions 0 and 2 with extents 2 and 3, so the line still ends at 5.
            const auto start = truncated (x);
            // When wrapping, a child is also cut at the container's end, less its end margin.
            const auto stop = wrap ? truncated (std::min (end - (float) endGap, x1)) : truncated (x1);

            position = wrap16 (start);
            extent = wrap16 (stop - start);

            // x continues from the unrounded end, so truncation does not build up along the line.
            x = x1 + (float) endGap;
            lead = spacer;
        }

        // A lineEnd of none stops after the last line; otherwise the breaking child begins the
        // next one.
        lineStart = lineEnd;
    }
}
} // namespace vf::gui::layout
