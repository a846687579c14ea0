// Where the layout engine puts things: one container with children, run, then the rects compared.
#include <gtest/gtest.h>

#include "gui/layout/LayoutEngine.h"

#include <optional>
#include <ostream>
#include <vector>

namespace layout = vf::gui::layout;
using namespace vf::gui::layout::contain;
using namespace vf::gui::layout::behave;

namespace
{
    struct Margins
    {
        std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    };

    /** One child of the container under test. A child with an inner size holds a grandchild of
        that fixed size, so that its own extent is computed from its children. */
    struct Child
    {
        std::uint32_t behave = 0;
        std::int16_t width = 0, height = 0;
        Margins margins {};
        std::int16_t innerWidth = 0, innerHeight = 0;
    };

    Child fixedChild (std::int16_t width, std::int16_t height = 0, std::uint32_t behaveFlags = 0)
    {
        Child child;
        child.behave = behaveFlags;
        child.width = width;
        child.height = height;
        return child;
    }

    Child computedChild (std::int16_t innerWidth, std::int16_t innerHeight = 0, std::uint32_t behaveFlags = 0)
    {
        auto child = fixedChild (0, 0, behaveFlags);
        child.innerWidth = innerWidth;
        child.innerHeight = innerHeight;
        return child;
    }

    Child withMargins (Child child, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
    {
        child.margins = { left, top, right, bottom };
        return child;
    }

    /** An expected rect; the parts left empty are not checked. */
    struct Expected
    {
        std::optional<int> x, y, width, height;
    };

    Expected rect (int x, int y, int width, int height) { return { x, y, width, height }; }
    Expected at (int x, int y)                          { return { x, y, {}, {} }; }
    Expected atX (int x)                                { return { x, {}, {}, {} }; }
    Expected span (int x, int width)                    { return { x, {}, width, {} }; }
    Expected spanY (int y, int height)                  { return { {}, y, {}, height }; }
    Expected widthOf (int width)                        { return { {}, {}, width, {} }; }
    Expected sized (int width, int height)              { return { {}, {}, width, height }; }

    struct ArrangementCase
    {
        const char* name;
        std::uint32_t contain;                  ///< the container's model and justification
        std::int16_t width, height;             ///< the container's size; 0 is computed
        std::vector<Child> children;
        std::vector<Expected> expected;         ///< one per child
        Expected container {};                  ///< the container's own rect
        std::vector<bool> breaks {};            ///< "break" on each child after the run; empty: unchecked
        Margins containerMargins {};            ///< the container's own margins (its position as the root)
    };

    void PrintTo (const ArrangementCase& arrangementCase, std::ostream* os)
    {
        *os << arrangementCase.name;
    }

    /** The container as item 0, its children and grandchildren below it; then one run. */
    struct BuiltLayout
    {
        explicit BuiltLayout (const ArrangementCase& arrangementCase)
        {
            const auto root = layout::newItem (context);
            layout::setContain (context, root, arrangementCase.contain);
            layout::setSize (context, root, arrangementCase.width, arrangementCase.height);
            const auto& margins = arrangementCase.containerMargins;
            layout::setMargins (context, root, margins.left, margins.top, margins.right, margins.bottom);

            for (const auto& child : arrangementCase.children)
            {
                const auto id = layout::newItem (context);
                layout::setBehave (context, id, child.behave);
                layout::setMargins (context, id, child.margins.left, child.margins.top,
                                    child.margins.right, child.margins.bottom);
                layout::setSize (context, id, child.width, child.height);
                layout::insert (context, root, id);
                childIds.push_back (id);

                if (child.innerWidth != 0 || child.innerHeight != 0)
                {
                    const auto inner = layout::newItem (context);
                    layout::setSize (context, inner, child.innerWidth, child.innerHeight);
                    layout::insert (context, id, inner);
                }
            }

            layout::runIfItems (context);
        }

        layout::Context context;
        std::vector<std::uint32_t> childIds;
    };

    void expectRect (const layout::Rect& actual, const Expected& expected, const std::string& what)
    {
        SCOPED_TRACE (what);

        if (expected.x)      { EXPECT_EQ (actual.x, *expected.x); }
        if (expected.y)      { EXPECT_EQ (actual.y, *expected.y); }
        if (expected.width)  { EXPECT_EQ (actual.width, *expected.width); }
        if (expected.height) { EXPECT_EQ (actual.height, *expected.height); }
    }
}

//==============================================================================
class LayoutArrangement : public ::testing::TestWithParam<ArrangementCase> {};

TEST_P (LayoutArrangement, PlacesEveryChildWhereTheRulesSay)
{
    const auto& param = GetParam();
    ASSERT_EQ (param.children.size(), param.expected.size());

    BuiltLayout built (param);

    expectRect (layout::getRect (built.context, 0), param.container, "container");

    for (size_t i = 0; i < param.children.size(); ++i)
        expectRect (layout::getRect (built.context, built.childIds[i]), param.expected[i], "child " + std::to_string (i));

    if (! param.breaks.empty())
    {
        ASSERT_EQ (param.breaks.size(), param.children.size());

        for (size_t i = 0; i < param.breaks.size(); ++i)
            EXPECT_EQ ((layout::getItem (built.context, built.childIds[i]).flags & lineBreak) != 0, param.breaks[i])
                << "break on child " << i;
    }
}

const ArrangementCase arrangementCases[] = {
    //------------------------------------------------------------------------------------------
    // Justification along a row
    { "RowMiddleCentresTheChildren", row | middle, 100, 0,
      { fixedChild (30), fixedChild (40) }, { atX (15), atX (45) } },

    { "RowEndPutsTheFreeSpaceFirst", row | end, 100, 0,
      { fixedChild (30), fixedChild (40) }, { atX (30), atX (60) } },

    { "RowStartLeavesTheFreeSpaceLast", row | start, 100, 0,
      { fixedChild (30), fixedChild (40) }, { atX (0), atX (30) } },

    { "RowJustifySpreadsTheFreeSpaceBetween", row | justify, 100, 0,
      { fixedChild (20), fixedChild (20), fixedChild (20) }, { atX (0), atX (40), atX (80) } },

    { "RowJustifyPacksASingleChildAtTheStart", row | justify, 100, 0,
      { fixedChild (20) }, { atX (0) } },

    { "RowCountsMarginsOnBothSides", row | start, 100, 0,
      { withMargins (fixedChild (20), 5, 0, 5, 0), fixedChild (20) }, { span (5, 20), span (30, 20) } },

    { "RowMiddleTruncatesAFractionalLead", row | middle, 101, 0,
      { fixedChild (30), fixedChild (40) }, { span (15, 30), span (45, 40) } },

    // Left of zero the same lead of 15.5 truncates the other way: -34.5 becomes -34, and the
    // second child, from -4.5 to 35.5, comes out 39 wide.
    { "RowTruncatesTowardZeroLeftOfTheOrigin", row | middle, 101, 0,
      { fixedChild (30), fixedChild (40) }, { span (-34, 30), span (-4, 39) }, atX (-50), {}, { -50, 0, 0, 0 } },

    //------------------------------------------------------------------------------------------
    // Fill children along a row
    { "RowFillChildrenCarryFractions", row, 100, 0,
      { fixedChild (0, 0, hfill), fixedChild (0, 0, hfill), fixedChild (0, 0, hfill) },
      { span (0, 33), span (33, 33), span (66, 34) } },

    { "RowFillChildWithoutFreeSpaceGetsNothing", row, 100, 0,
      { fixedChild (100), fixedChild (0, 0, hfill) }, { span (0, 100), widthOf (0) } },

    { "RowFillChildIgnoresItsOwnSize", row | start, 100, 0,
      { fixedChild (50, 0, hfill), fixedChild (20) }, { span (0, 80), span (80, 20) } },

    //------------------------------------------------------------------------------------------
    // Shrinking along a row
    { "RowShrinksComputedChildrenEvenly", row, 100, 0,
      { computedChild (80), computedChild (60) }, { span (0, 60), span (60, 40) } },

    { "RowShrinksOnlyTheComputedChild", row, 100, 0,
      { fixedChild (80), computedChild (60) }, { span (0, 80), span (80, 20) } },

    { "RowLetsAFixedChildOverhang", row, 100, 0,
      { fixedChild (150) }, { span (0, 150) } },

    // The shortage is shared evenly, but no child shrinks below nothing: 10 - 55 gives 0.
    { "RowShrinkStopsAtZero", row, 100, 0,
      { computedChild (10), computedChild (200) }, { span (0, 0), span (0, 145) } },

    //------------------------------------------------------------------------------------------
    // Across a row
    { "RowCutsACentredChildToItsHeight", row, 100, 30,
      { fixedChild (10, 41) }, { spanY (0, 30) } },

    { "RowPutsABottomChildAboveItsBottomMargin", row, 100, 30,
      { withMargins (fixedChild (10, 10, bottom), 0, 2, 0, 3) }, { spanY (17, 10) } },

    //------------------------------------------------------------------------------------------
    // A column: stacked down, placed across by each child's own flags
    { "ColumnEndStacksDownAndPlacesAcross", column | end, 30, 100,
      { fixedChild (10, 20, right), fixedChild (0, 30, hfill) },
      { rect (20, 50, 10, 20), rect (0, 70, 30, 30) } },

    //------------------------------------------------------------------------------------------
    // The free model
    { "FreeModelCentresWithTruncation", layout::contain::layout, 100, 50,
      { fixedChild (31, 10) }, { atX (34) } },

    { "FreeModelHalvesNegativeSpaceTowardZero", layout::contain::layout, 30, 50,
      { fixedChild (41, 10) }, { atX (-5) } },

    { "FreeModelFillsInsideTheMargins", layout::contain::layout, 100, 50,
      { withMargins (fixedChild (0, 0, fill), 5, 6, 7, 8) }, { rect (5, 6, 88, 36) } },

    { "FreeModelAttachesToTheFarEdges", layout::contain::layout, 100, 50,
      { withMargins (fixedChild (10, 10, bottom | right), 5, 6, 7, 8) }, { rect (83, 32, 10, 10) } },

    { "FreeModelSizesAndCentresWithMargins", layout::contain::layout, 0, 0,
      { withMargins (fixedChild (10, 10), 5, 6, 7, 8) }, { rect (4, 5, 10, 10) }, sized (22, 24) },

    // The container values 1, 4 and 5 are no row or column: their children overlap.
    { "ModelOneIsTheFreeModel", 0x001, 100, 50,
      { fixedChild (10, 10), fixedChild (10, 10) }, { rect (45, 20, 10, 10), rect (45, 20, 10, 10) } },

    { "ModelFourIsTheFreeModel", 0x004, 100, 50,
      { fixedChild (10, 10), fixedChild (10, 10) }, { rect (45, 20, 10, 10), rect (45, 20, 10, 10) } },

    { "ModelFiveIsTheFreeModel", 0x005, 100, 50,
      { fixedChild (10, 10), fixedChild (10, 10) }, { rect (45, 20, 10, 10), rect (45, 20, 10, 10) } },

    //------------------------------------------------------------------------------------------
    // Wrapping rows and columns
    { "WrapRowKeepsAnExactlyFullLine", row | wrap | start, 100, 0,
      { fixedChild (50, 10, left | top), fixedChild (50, 10, left | top) },
      { at (0, 0), at (50, 0) }, {}, { false, false } },

    { "WrapRowBreaksAnOverfullLine", row | wrap | start, 100, 0,
      { fixedChild (50, 10, left | top), fixedChild (51, 10, left | top) },
      { at (0, 0), at (0, 10) }, {}, { false, true } },

    { "WrapRowStart", row | wrap | start, 100, 0,
      { fixedChild (40, 10, left | top), fixedChild (40, 10, left | top), fixedChild (40, 10, left | top) },
      { at (0, 0), at (40, 0), at (0, 10) }, sized (100, 20), { false, false, true } },

    { "WrapRowJustifySpreadsAllButTheLastLine", row | wrap | justify, 100, 0,
      { fixedChild (40, 10, left | top), fixedChild (40, 10, left | top), fixedChild (40, 10, left | top) },
      { at (0, 0), at (60, 0), at (0, 10) }, sized (100, 20) },

    { "WrapRowMiddleCentresEveryLine", row | wrap | middle, 100, 0,
      { fixedChild (40, 10, left | top), fixedChild (40, 10, left | top), fixedChild (40, 10, left | top) },
      { at (10, 0), at (50, 0), at (30, 10) }, sized (100, 20) },

    { "WrapColumnStartGrowsSideways", column | wrap | start, 0, 100,
      { fixedChild (10, 40, left | top), fixedChild (10, 40, left | top), fixedChild (10, 40, left | top) },
      { at (0, 0), at (0, 40), at (10, 0) }, sized (20, 100), { false, false, true } },

    // The columns start at the item's own x; its width runs from there to the end of the last one.
    { "WrapColumnStartsAtItsOwnPosition", column | wrap | start, 0, 100,
      { fixedChild (10, 40, left | top), fixedChild (10, 40, left | top), fixedChild (10, 40, left | top) },
      { at (7, 3), at (7, 43), at (17, 3) }, rect (7, 3, 20, 100), { false, false, true }, { 7, 3, 0, 0 } },

    // Without a width of its own a wrapping row is as wide as the longest line that the template's
    // breaks mark off: 40 + 40 against 60.
    { "WrapRowIsAsWideAsItsLongestTemplateLine", row | wrap | start, 0, 0,
      { fixedChild (40, 10, left | top), fixedChild (40, 10, left | top), fixedChild (60, 10, left | top | lineBreak) },
      { at (0, 0), at (40, 0), at (0, 10) }, sized (80, 20) },

    // A line is as thick as its thickest child with margins (3 + 10 + 2), and each child sits in
    // that thickness by its own flags: the "bottom" child ends at the line's bottom edge.
    { "WrapLinesAreAsThickAsTheirChildrenWithMargins", row | wrap | start, 100, 0,
      { withMargins (fixedChild (60, 10, left | top), 0, 3, 0, 2), fixedChild (30, 4, bottom), fixedChild (60, 10, left | top) },
      { rect (0, 3, 60, 10), rect (60, 11, 30, 4), rect (0, 15, 60, 10) }, sized (100, 25), { false, false, true } },

    //------------------------------------------------------------------------------------------
    // Breaks
    { "WrapFirstChildTooWideStaysAndIsCut", row | wrap | start, 100, 0,
      { withMargins (fixedChild (150, 10, left | top), 0, 0, 5, 0), fixedChild (20, 10, left | top) },
      { rect (0, 0, 95, 10), at (0, 10) }, {}, { false, true } },

    { "WrapFirstChildIgnoresItsBreak", row | wrap | start, 100, 0,
      { fixedChild (40, 10, left | top | lineBreak), fixedChild (40, 10, left | top) },
      { at (0, 0), at (40, 0) } },

    { "RowWithoutWrapIgnoresBreak", row | start, 100, 0,
      { fixedChild (20, 10, left | top), fixedChild (20, 10, left | top | lineBreak) },
      { at (0, 0), at (20, 0) } },

    { "FreeModelIgnoresBreak", layout::contain::layout, 100, 50,
      { fixedChild (10, 10, lineBreak) }, { rect (45, 20, 10, 10) } },

    { "WrapJustifyKeepsALineEndedByATemplateBreakPacked", row | wrap | justify, 100, 0,
      { fixedChild (20, 10, left | top), fixedChild (20, 10, left | top), fixedChild (20, 10, left | top | lineBreak) },
      { at (0, 0), at (20, 0), at (0, 10) }, sized (100, 20) },

    { "WrapFillChildMovedByBreakKeepsItsShareOfTheLineItEnds", row | wrap | start, 100, 0,
      { fixedChild (0, 10, hfill), fixedChild (20, 10), fixedChild (0, 10, hfill | lineBreak) },
      { rect (0, 0, 40, 10), rect (40, 0, 20, 10), rect (0, 10, 100, 10) } },

    { "WrapKeepsANegativeExtentPastTheFarEdge", row | wrap | start, 100, 0,
      { withMargins (fixedChild (10, 10, left | top), 120, 0, 0, 0) }, { span (120, -20) } },

    //------------------------------------------------------------------------------------------
    // 16-bit arithmetic
    { "SizesAndPositionsWrapAroundAt16Bits", row | start, 0, 0,
      { fixedChild (30000), fixedChild (30000), fixedChild (10) },
      { span (0, 30000), span (30000, 30000), span (-5536, 10) }, widthOf (-5526) },
};

INSTANTIATE_TEST_SUITE_P (EdgeCases, LayoutArrangement, ::testing::ValuesIn (arrangementCases),
                          [] (const ::testing::TestParamInfo<ArrangementCase>& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
namespace
{
    std::uint32_t addItem (layout::Context& context, std::uint32_t parent, std::uint32_t behaveFlags,
                           std::int16_t width, std::int16_t height)
    {
        const auto id = layout::newItem (context);
        layout::setBehave (context, id, behaveFlags);
        layout::setSize (context, id, width, height);

        if (parent != layout::none)
            layout::insert (context, parent, id);

        return id;
    }

    void expectAt (const layout::Context& context, std::uint32_t id, int x, int y)
    {
        SCOPED_TRACE ("item " + std::to_string (id));
        const auto r = layout::getRect (context, id);
        EXPECT_EQ (r.x, x);
        EXPECT_EQ (r.y, y);
    }
}

// A wrapping column moves its children sideways only in the vertical pass, after their own
// children were placed horizontally; those stay where they were put.
TEST (LayoutArrangementQuirks, AWrappingColumnDoesNotCarryTheSubtreesOfItsChildrenSideways)
{
    layout::Context context;
    const auto root = addItem (context, layout::none, 0, 0, 100);
    layout::setContain (context, root, column | wrap | start);
    layout::setMargins (context, root, 7, 0, 0, 0);

    std::uint32_t children[3], grandchildren[3];

    for (int i = 0; i < 3; ++i)
    {
        children[i] = addItem (context, root, left | top, 10, 40);
        grandchildren[i] = addItem (context, children[i], left | top, 4, 4);
    }

    layout::run (context);

    expectAt (context, children[0], 7, 0);
    expectAt (context, children[1], 7, 40);
    expectAt (context, children[2], 17, 0);

    // Placed while their parents still stood at x = 0; vertically they follow their parents.
    expectAt (context, grandchildren[0], 0, 0);
    expectAt (context, grandchildren[1], 0, 40);
    expectAt (context, grandchildren[2], 0, 0);
}

// The breaks that a wrapping arrangement sets stay in the items: a second run over the same items
// takes them for breaks of the template, so the line they end is not spread and not joined again.
TEST (LayoutArrangementQuirks, ASecondRunTakesTheInsertedBreaksAsExplicitOnes)
{
    layout::Context context;
    const auto root = addItem (context, layout::none, 0, 100, 0);
    layout::setContain (context, root, row | wrap | justify);

    std::uint32_t children[3];

    for (auto& child : children)
        child = addItem (context, root, left | top, 40, 10);

    layout::run (context);
    expectAt (context, children[0], 0, 0);
    expectAt (context, children[1], 60, 0);
    expectAt (context, children[2], 0, 10);

    layout::setSize (context, root, 200, 0);
    layout::run (context);
    expectAt (context, children[0], 0, 0);
    expectAt (context, children[1], 40, 0);
    expectAt (context, children[2], 0, 10);
    EXPECT_EQ (layout::getRect (context, root).height, 20);
}
