// The stacking-box layout of an editor-sized node tree: the engine's run alone, and the whole
// layout an interface performs (items rebuilt, run, bounds given to real components).
#include "gui/layout/LayoutComp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
namespace layout = vf::gui::layout;
using namespace vf::gui::layout::contain;
using namespace vf::gui::layout::behave;
using vf::gui::LayoutComp;

struct Margins
{
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
};

/** About a hundred nodes shaped like the plug-in's editor (header, two panels of knobs and labels,
    meters, a bottom strip), plus a wrapping panel of small buttons, each over its own component. */
class EditorLikeTree
{
public:
    EditorLikeTree()
    {
        node (nullptr, layout::contain::layout, 0, 540, 380);
        root->isRoot = true;

        auto* body = node (root.get(), column, fill);

        // Header: image, title, rule, version line, presets button.
        auto* header = node (body, layout::contain::layout, hfill, 0, 0, { 20, 20, 20, 0 });
        auto* headerRow = node (header, row, fill, 0, 0, { 10, 10, 10, 10 });
        node (headerRow, layout::contain::layout, 0, 140, 45, { 0, 2, 0, 0 });
        auto* titles = node (headerRow, column, fill, 0, 0, { 0, -3, 0, 0 });
        node (titles, layout::contain::layout, hfill, 0, 30);
        node (titles, layout::contain::layout, hfill, 0, 1, { 0, 1, 0, 5 });
        auto* versionLine = node (titles, row | middle, hfill);
        node (versionLine, layout::contain::layout, 0, 40, 15);
        node (versionLine, layout::contain::layout, 0, 80, 15);
        node (header, layout::contain::layout, bottom | right, 20, 20, { 10, 5, 10, 5 });

        // Middle: main settings and multiband panels.
        auto* middleRow = node (body, row, hfill, 0, 0, { 20, 20, 20, 20 });
        auto* mainPanel = node (middleRow, column, fill | top, 0, 0, { 0, 0, 20, 0 });
        auto* mainRow = node (mainPanel, row, fill);
        auto* rangeColumn = node (mainRow, column, fill, 0, 0, { 10, 10, 0, 10 });
        node (rangeColumn, layout::contain::layout, hfill, 0, 15);
        node (rangeColumn, layout::contain::layout, hfill, 0, 75, { 10, 10, 10, 10 });
        node (rangeColumn, layout::contain::layout, hfill, 0, 15);
        node (rangeColumn, layout::contain::layout, hfill, 0, 1, { 0, 5, 0, 5 });
        node (rangeColumn, layout::contain::layout, 0, 86, 20);
        node (mainRow, layout::contain::layout, vfill, 1, 0, { 0, 10, 0, 10 });
        auto* timeColumn = node (mainRow, column, 0, 0, 0, { 10, 10, 10, 10 });

        for (int i = 0; i < 2; ++i)
        {
            node (timeColumn, layout::contain::layout, 0, 50, 15);
            node (timeColumn, layout::contain::layout, 0, 38, 38);
            node (timeColumn, layout::contain::layout, hfill, 0, 15);
            node (timeColumn, layout::contain::layout, hfill, 0, 1, { 0, 10, 0, 10 });
        }

        auto* multiPanel = node (middleRow, layout::contain::layout, fill | top);
        auto* multiColumn = node (multiPanel, column, fill, 0, 0, { 10, 10, 10, 10 });
        auto* multiRow = node (multiColumn, row, fill);
        auto* crossovers = node (multiRow, column, top | hfill);
        node (crossovers, layout::contain::layout, 0, 100, 20);
        node (crossovers, layout::contain::layout, hfill, 0, 1, { 10, 0, 10, 10 });
        node (crossovers, layout::contain::layout, hfill, 0, 15, { 0, 0, 0, 5 });
        auto* crossoverRow = node (crossovers, row, fill);
        auto* lock = node (crossoverRow, column | middle, vfill, 29, 0);

        for (int i = 0; i < 2; ++i)
        {
            auto* bracket = node (lock, layout::contain::layout, 0, 0, 0, { 4, 24, 0, 0 });
            node (bracket, layout::contain::layout, 0, 10, 1, { 10, 0, 0, 0 });
            node (bracket, layout::contain::layout, 0, 1, 10, { 10, 0, 0, 0 });

            if (i == 0)
                node (lock, layout::contain::layout, 0, 20, 20);
        }

        auto* frequencies = node (crossoverRow, column, fill);

        for (int i = 0; i < 2; ++i)
        {
            auto* frequencyRow = node (frequencies, row, hfill, 0, 0, { 5, 5, 5, 5 });
            node (frequencyRow, layout::contain::layout, 0, 38, 38);
            node (frequencyRow, layout::contain::layout, hfill, 0, 15);
        }

        auto* meterColumn = node (multiRow, column, vfill);
        auto* meters = node (meterColumn, row, vfill);

        for (int i = 0; i < 3; ++i)
            node (meters, layout::contain::layout, vfill, 14, 0);

        // Bottom: DC toggles, limiter switch and LED, mix and gain.
        auto* bottomRow = node (body, row, fill, 0, 0, { 20, 0, 20, 20 });
        auto* dcPanel = node (bottomRow, row, vfill, 0, 0, { 0, 0, 20, 0 });
        node (dcPanel, layout::contain::layout, 0, 70, 20, { 10, 0, 0, 0 });
        node (dcPanel, layout::contain::layout, 0, 80, 20, { 0, 0, 10, 0 });
        auto* outputPanel = node (bottomRow, layout::contain::layout, fill);
        auto* limiterRow = node (outputPanel, row, left, 0, 0, { 11, 5, 11, 5 });
        node (limiterRow, layout::contain::layout, 0, 75, 22);
        node (limiterRow, layout::contain::layout, 0, 12, 12);
        auto* gainRow = node (outputPanel, row, right, 0, 0, { 0, 0, 11, 0 });

        for (int i = 0; i < 2; ++i)
        {
            node (gainRow, layout::contain::layout, vfill, 60, 0);
            node (gainRow, layout::contain::layout, 0, 30, 30, { 0, 0, 6, 0 });
        }

        // A wrapping panel of small buttons over the whole editor, as a page of options would be.
        auto* options = node (root.get(), row | wrap | justify, bottom | hfill, 0, 0, { 40, 0, 40, 4 });

        for (int i = 0; i < 34; ++i)
            node (options, layout::contain::layout, (i % 9 == 0 ? lineBreak : 0u) | left | top, 20, 20, { 2, 2, 2, 2 });
    }

    /** The items of the tree, as an interface builds them before every layout. */
    void buildItems()
    {
        layout::reset (context);
        root->buildItems (context);
    }

    /** The interface's whole layout: items rebuilt, one run, the bounds given to the components. */
    void performLayout()
    {
        buildItems();
        layout::runIfItems (context);
        root->applyResults (context);
    }

    int size() const { return (int) components.size(); }

    layout::Context context;

private:
    LayoutComp* node (LayoutComp* parent, std::uint32_t containFlags, std::uint32_t behaveFlags,
                      std::int16_t width = 0, std::int16_t height = 0, Margins margins = {})
    {
        components.push_back (std::make_unique<juce::Component>());
        LayoutComp::Ptr created (new LayoutComp (components.back().get()));
        created->contain = containFlags;
        created->behave = behaveFlags;
        created->width = width;
        created->height = height;
        created->margins[0] = margins.left;
        created->margins[1] = margins.top;
        created->margins[2] = margins.right;
        created->margins[3] = margins.bottom;

        if (parent != nullptr)
            parent->addChild (created);
        else
            root = created;

        return created.get();
    }

    std::vector<std::unique_ptr<juce::Component>> components;
    LayoutComp::Ptr root;
};

/** Times one step of the interface's layout, repeated on the same tree of nodes, whose items
    are built once beforehand. */
template <typename Step>
void timeLayoutStep (benchmark::State& state, Step&& step)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorLikeTree tree;
    layout::reserve (tree.context, 1024);
    tree.buildItems();

    for (auto _ : state)
    {
        step (tree);
        benchmark::DoNotOptimize (tree.context.rects);
        benchmark::ClobberMemory();
    }

    state.counters["nodes"] = tree.size();
}

/** The engine alone: one run over the same items. The wrapping panel's line breaks, set by the
    first run, stay in the items, so every later run sees the same lines. */
void LayoutRun (benchmark::State& state)
{
    timeLayoutStep (state, [] (EditorLikeTree& tree) { layout::run (tree.context); });
}

/** The items rebuilt from the nodes, then one run, without the components. */
void LayoutBuildAndRun (benchmark::State& state)
{
    timeLayoutStep (state, [] (EditorLikeTree& tree)
    {
        tree.buildItems();
        layout::runIfItems (tree.context);
    });
}

/** What an interface does on every resize: items rebuilt, run, bounds and visibility set. */
void LayoutPerform (benchmark::State& state)
{
    timeLayoutStep (state, [] (EditorLikeTree& tree) { tree.performLayout(); });
}
} // namespace

BENCHMARK (LayoutRun);
BENCHMARK (LayoutBuildAndRun);
BENCHMARK (LayoutPerform);
