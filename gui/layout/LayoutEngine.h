#pragma once

#include <cstdint>

/**
    The stacking-box layout engine.

    It works on a flat array of items linked into a tree by first-child and next-sibling ids,
    item 0 being the root. Each item carries a container model for its children (the contain
    flags), its own placement inside its parent (the behave flags), four margins and an optional
    fixed width and height. One run computes a rectangle for every item, in the coordinate space
    of the root: positions are absolute, not relative to the parent item.

    All values are 16-bit: every sum or difference that is stored or compared wraps around as a
    two's-complement int16 would. Free space is shared out in single-precision floats, and a float
    becomes a coordinate by truncation toward zero, so fractions carry from child to child.

    A run allocates nothing and has no failure of its own. No operation checks its ids: the
    caller keeps them below the context's count and the items a tree rooted at item 0.
*/
namespace vf::gui::layout
{
/** The id that stands for no item. */
constexpr std::uint32_t none = 0xFFFFFFFFu;

/** The largest number of slots a context can hold: every id below it is a valid id. */
constexpr std::uint32_t maxCapacity = none;

/** Container models, in bits 0 to 4 of an item's flags; each constant is named after the word
    that stands for it in a template's "contain" attribute. */
namespace contain
{
    constexpr std::uint32_t layout  = 0x000;   ///< free model: each child placed by its own behave flags
    constexpr std::uint32_t flex    = 0x002;   ///< the same as row
    constexpr std::uint32_t row     = 0x002;   ///< children stacked left to right
    constexpr std::uint32_t column  = 0x003;   ///< children stacked top to bottom
    constexpr std::uint32_t nowrap  = 0x000;   ///< one line
    constexpr std::uint32_t wrap    = 0x004;   ///< stacked children continue on further lines
    constexpr std::uint32_t start   = 0x008;   ///< a line's free space stays after its children
    constexpr std::uint32_t middle  = 0x000;   ///< half the free space goes before a line
    constexpr std::uint32_t end     = 0x010;   ///< all the free space goes before a line
    constexpr std::uint32_t justify = 0x018;   ///< the free space is spread between a line's children

    constexpr std::uint32_t mask = 0x01F;
}

/** Placements of an item inside its parent, in bits 5 to 9 of its flags; each constant is named
    after the word that stands for it in a template's "behave" attribute ("break" is lineBreak). */
namespace behave
{
    constexpr std::uint32_t left      = 0x020;
    constexpr std::uint32_t top       = 0x040;
    constexpr std::uint32_t right     = 0x080;
    constexpr std::uint32_t bottom    = 0x100;
    constexpr std::uint32_t hfill     = 0x0A0;
    constexpr std::uint32_t vfill     = 0x140;
    constexpr std::uint32_t fill      = 0x1E0;
    constexpr std::uint32_t hcenter   = 0x000;
    constexpr std::uint32_t vcenter   = 0x000;
    constexpr std::uint32_t center    = 0x000;
    constexpr std::uint32_t lineBreak = 0x200;   ///< starts a new line in a wrapping container

    constexpr std::uint32_t mask = 0x3E0;
}

/** Bits the engine sets by itself. */
namespace state
{
    constexpr std::uint32_t inserted    = 0x0400;   ///< linked under a parent
    constexpr std::uint32_t fixedWidth  = 0x0800;   ///< size[0] is non-zero
    constexpr std::uint32_t fixedHeight = 0x1000;   ///< size[1] is non-zero
}

/** One laid-out node. Axis 0 is horizontal, axis 1 vertical. */
struct Item
{
    std::uint32_t flags;         ///< contain, behave and state bits
    std::uint32_t firstChild;    ///< id of the first child, or none
    std::uint32_t nextSibling;   ///< id of the next sibling under the same parent, or none
    std::int16_t margins[4];     ///< left, top, right, bottom
    std::int16_t size[2];        ///< width, height; 0 on an axis lets the children decide
};

/** An item's rectangle. During a run it is working storage too: after the size pass of an axis
    the position holds the start margin and the extent the computed size. */
struct Rect
{
    std::int16_t x, y, width, height;
};

/** Items and their rects, in one heap block of capacity items followed by capacity rects. */
struct Context
{
    Context() = default;
    ~Context();   ///< frees the block, as destroy() does

    Context (const Context&) = delete;
    Context& operator= (const Context&) = delete;

    Item* items = nullptr;          ///< the item array, at the start of the block
    Rect* rects = nullptr;          ///< the rect array, just past the last item slot
    std::uint32_t capacity = 0;     ///< slots in the block
    std::uint32_t count = 0;        ///< items in use: ids 0 to count - 1
};

//==============================================================================
/** No block, capacity and count 0. Frees nothing: for a context that holds no block. */
void init (Context&) noexcept;

/** Grows the block to n slots when n is above the capacity. The items are kept; the rects are
    not (every run recomputes them). Returns false, keeping the old block, when the block could
    not grow. */
bool reserve (Context&, std::uint32_t n) noexcept;

/** Count 0: ids start again at 0; the block and the capacity stay. */
void reset (Context&) noexcept;

/** Frees the block; the context is then empty, as after init. */
void destroy (Context&) noexcept;

/** The capacity the block grows to when it is full: 32 from 0, four times itself otherwise,
    never past maxCapacity. */
std::uint32_t grownCapacity (std::uint32_t capacity) noexcept;

/** Adds an item with no flags, no links, margins, size and rect all 0, and returns its id.
    A full block grows to grownCapacity(). When it cannot grow, the old block is kept, nothing
    is added and the result is none. */
std::uint32_t newItem (Context&) noexcept;

/** Replaces the contain bits (0 to 4). */
void setContain (Context&, std::uint32_t id, std::uint32_t value) noexcept;

/** Replaces the behave bits (5 to 9), lineBreak included. */
void setBehave (Context&, std::uint32_t id, std::uint32_t value) noexcept;

void setMargins (Context&, std::uint32_t id, std::int16_t left, std::int16_t top,
                 std::int16_t right, std::int16_t bottom) noexcept;

/** Stores the size and marks each non-zero extent as fixed (and each zero one as computed). */
void setSize (Context&, std::uint32_t id, std::int16_t width, std::int16_t height) noexcept;

/** Makes child the last child of parent. */
void insert (Context&, std::uint32_t parent, std::uint32_t child) noexcept;

/** Links later in right after earlier, under the same parent. */
void appendSibling (Context&, std::uint32_t earlier, std::uint32_t later) noexcept;

/** Lays out the tree under item 0: size and arrangement horizontally, then vertically. */
void run (Context&) noexcept;

/** run() when the context holds any item. */
void runIfItems (Context&) noexcept;

Rect getRect (const Context&, std::uint32_t id) noexcept;
Item& getItem (Context&, std::uint32_t id) noexcept;
const Item& getItem (const Context&, std::uint32_t id) noexcept;

//==============================================================================
// The passes of a run, each on one axis (0 horizontal, 1 vertical).

/** Bottom-up: positions every item of the subtree at its start margin and gives it its fixed
    size, or the size its children need under its container model. */
void calcSize (Context&, std::uint32_t item, int axis) noexcept;

/** Top-down: the item places its children by its container model, then each child its own. */
void arrange (Context&, std::uint32_t item, int axis) noexcept;

/** The free model: each child placed inside the whole item by its own behave flags; a child
    larger than the item overhangs it. */
void arrangeOverlay (Context&, std::uint32_t item, int axis) noexcept;

/** Places the siblings from first up to, not including, stop (none: to the last) across a band
    that starts at offset and is space thick, each by its own behave flags, extents cut down to
    the room the band leaves. */
void arrangeSqueezedRange (Context&, int axis, std::uint32_t first, std::uint32_t stop,
                           std::int16_t offset, std::int16_t space) noexcept;

/** Sets the lines of a wrapping container one after another across the axis, each as thick as
    its thickest child, and returns the end of the last line. */
std::int16_t arrangeWrapped (Context&, std::uint32_t item, int axis) noexcept;

/** Places the children one after another along the axis, sharing out the free space or the
    shortage of each line; with wrap, a child that would overflow its line (or that carries
    lineBreak) begins the next line and is marked with lineBreak. */
void arrangeStacked (Context&, std::uint32_t item, int axis, bool wrap) noexcept;
} // namespace vf::gui::layout
