/*
 * Tests for Preset, a name with a map from parameter ID to stored var, and PresetList, which
 * records a "Default" preset from a parameter tree when it is built, adds presets, recalls them by
 * index and builds a popup menu of them. The tests pin down the order in which a preset's map
 * walks its values, since applyTo reports changes in that order. They check which stored kinds are
 * applied and which are skipped, and how a recall interacts with the crossover lock. They also
 * check that menu actions do nothing once their list or processor is gone. Plain values are read
 * and set through PlainParameterValues, and host notifications are recorded by
 * HostNotificationRecorder.
 */
#include "engine/FerrinAudioProcessor.h"
#include "engine/PresetList.h"
#include "tests/support/ForgivingXErrors.h"
#include "tests/support/HostNotificationRecorder.h"
#include "tests/support/PlainParameterValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ValueMap = juce::HashMap<juce::String, juce::var>;

/** The order in which a preset holding all 13 values walks (and applies) them, with the
    hash slot of each ID: slot = (h = h * 31 + c over the characters, from 0) mod 101.
*/
struct SlotRow
{
    // Parameter ID exactly as a preset stores it as a key.
    const char* id;
    // Expected hash slot, recomputed from the ID by the first test.
    juce::uint32 slot;
};

// Listed by ascending slot, from 2 to 97, because that is the order the tests expect the map to
// walk its values in.
const SlotRow valueOrder[] = {
    { "dc-offset-post", 2 },  { "crossover-low", 6 },   { "gain", 18 },          { "limiter", 26 },
    { "hardknee", 42 },       { "range", 45 },          { "mix", 54 },           { "release", 55 },
    { "attack", 62 },         { "crossover-lock", 63 }, { "dc-offset-pre", 70 }, { "crossover-high", 90 },
    { "multiband", 97 },
};

// The same 13 IDs in a different order; the walk test sets them forwards and reversed to show the
// walk order does not depend on insertion order.
const char* const layoutOrder[] = {
    "attack", "release", "gain", "range", "hardknee", "multiband", "crossover-low",
    "crossover-high", "crossover-lock", "dc-offset-pre", "dc-offset-post", "limiter", "mix",
};

/** The defaults every parameter returns to, with the kind "Default" stores them as. */
struct DefaultRow
{
    // Key looked up in the recorded preset.
    const char* id;
    // The var kind matters: float parameters are stored as double, toggles as bool and "limiter"
    // as int, and expectStoredAs checks the kind as well as the number.
    juce::var stored;
};

// Returns a fresh vector on each call, so callers may iterate it directly.
std::vector<DefaultRow> defaultValues()
{
    return {
        { "attack", 0.0 },        { "release", 30.0 },          { "gain", 0.0 },
        { "range", 99.0 },        { "hardknee", false },        { "multiband", false },
        { "crossover-low", 500.0 }, { "crossover-high", 5000.0 }, { "crossover-lock", false },
        { "dc-offset-pre", false }, { "dc-offset-post", false },  { "limiter", 1 },
        { "mix", 1.0 },
    };
}

// Collects the keys in the map's own iteration order, for comparison with valueOrder or with
// another preset's walk.
std::vector<juce::String> walkOrder (const ValueMap& values)
{
    std::vector<juce::String> ids;

    for (ValueMap::Iterator entry (values); entry.next();)
        ids.push_back (entry.getKey());

    return ids;
}

// Comparing the kind flags first means an int 1 and a double 1.0 count as different, even though
// their numbers agree.
void expectStoredAs (const juce::var& actual, const juce::var& expected, const juce::String& id)
{
    EXPECT_EQ (actual.isDouble(), expected.isDouble()) << id;
    EXPECT_EQ (actual.isBool(), expected.isBool()) << id;
    EXPECT_EQ (actual.isInt(), expected.isInt()) << id;
    // The number is compared as double, which also covers bools (true reads as 1.0).
    EXPECT_EQ ((double) actual, (double) expected) << id;
}

// Relative tolerance with a floor of 1: for an expected 5000 the allowed error is 0.05, and for an
// expected 0 it is 1e-5.
void expectPlainNear (float actual, float expected, const juce::String& id)
{
    EXPECT_NEAR (actual, expected, 1.0e-5f * std::max (1.0f, std::abs (expected))) << id;
}

// Each stored default goes through double before float, because the var may hold a bool or an int.
void expectAllAtDefaults (FerrinAudioProcessor& processor)
{
    for (const auto& row : defaultValues())
        expectPlainNear (PlainParameterValues::get (processor, row.id), (float) (double) row.stored, row.id);
}

/** A plain value for every parameter, none of them its default, with the lock on. */
void changeEverything (FerrinAudioProcessor& processor)
{
    // The lock comes after both crossovers, so 300 and 650 are set while the lock is still at its
    // default of off.
    const std::pair<const char*, float> changes[] = {
        { "attack", 12.5f }, { "release", 250.0f }, { "gain", -6.0f }, { "range", 40.0f },
        { "hardknee", 1.0f }, { "multiband", 1.0f }, { "crossover-low", 300.0f },
        { "crossover-high", 650.0f }, { "crossover-lock", 1.0f }, { "dc-offset-pre", 1.0f },
        { "dc-offset-post", 1.0f }, { "limiter", 0.0f }, { "mix", 0.25f },
    };

    // Each change goes through the plain-value helper, so the value is given in the parameter's
    // own units, not as a 0 to 1 value.
    for (const auto& [id, value] : changes)
        PlainParameterValues::set (processor, id, value);
}
} // namespace

//==============================================================================
TEST (Preset, WalksItsValuesInTheOrderOfTheirHashSlots)
{
    // Recomputes each ID's slot so that the table's slot column cannot drift from the IDs.
    for (const auto& row : valueOrder)
    {
        // Unsigned 32-bit arithmetic: the repeated multiply by 31 wraps modulo 2^32 rather than
        // overflowing a signed type.
        juce::uint32 hash = 0;

        for (auto* c = row.id; *c != 0; ++c)
            hash = hash * 31 + (juce::uint32) (unsigned char) *c;

        EXPECT_EQ (hash % 101, row.slot) << row.id;
    }

    // The order of setting makes no difference.
    for (bool reversed : { false, true })
    {
        Preset preset ("Probe");

        // Stores 0..12 as doubles; with reversed set, index 12 - i inserts the same IDs last to
        // first.
        for (int i = 0; i < 13; ++i)
            preset.set (layoutOrder[reversed ? 12 - i : i], (double) i);

        // The slot numbers in the table are taken modulo 101, so they hold only if the map has
        // exactly 101 slots.
        EXPECT_EQ (preset.getValues().getNumSlots(), 101);

        const auto walked = walkOrder (preset.getValues());
        // An assertion rather than an expectation, so the loop below never indexes past the end of
        // either array.
        ASSERT_EQ (walked.size(), std::size (valueOrder));

        for (size_t i = 0; i < walked.size(); ++i)
            EXPECT_EQ (walked[i], valueOrder[i].id) << "position " << i + 1;
    }
}

TEST (Preset, SetReplacesAndChains)
{
    Preset preset ("Probe");
    // Each set returns the preset itself, which lets calls chain; the second "attack" replaces the
    // first rather than adding an entry.
    auto& returned = preset.set ("attack", 1.0).set ("mix", 0.5).set ("attack", 2.0);

    EXPECT_EQ (&returned, &preset);
    EXPECT_EQ (preset.getName(), "Probe");
    EXPECT_EQ (preset.getValues().size(), 2);
    EXPECT_EQ ((double) preset.getValues()["attack"], 2.0);
    EXPECT_EQ ((double) preset.getValues()["mix"], 0.5);
}

TEST (Preset, ACopyTakesItsOwnNameAndEveryValue)
{
    Preset original ("Original");
    original.set ("attack", 3.0).set ("hardknee", true).set ("limiter", 0);

    // Copies every value under the new name; the kinds must survive, which is why each entry is
    // checked with expectStoredAs.
    Preset copy (original, "Copy");
    EXPECT_EQ (copy.getName(), "Copy");
    ASSERT_EQ (copy.getValues().size(), 3);
    expectStoredAs (copy.getValues()["attack"], 3.0, "attack");
    expectStoredAs (copy.getValues()["hardknee"], true, "hardknee");
    expectStoredAs (copy.getValues()["limiter"], 0, "limiter");

    // Changing the copy afterwards must leave the original's value at 3.0.
    copy.set ("attack", 4.0);
    EXPECT_EQ ((double) original.getValues()["attack"], 3.0) << "the copy is independent";
}

//==============================================================================
TEST (PresetList, RecordsDefaultFromEveryParameter)
{
    FerrinAudioProcessor processor;
    PresetList list (processor.apvts);

    // A newly built list holds only the recorded "Default".
    ASSERT_EQ (list.getNumPresets(), 1);
    const auto* defaults = list.getPreset (0);
    EXPECT_EQ (defaults->getName(), "Default");
    // One entry for each of the 13 parameters.
    EXPECT_EQ (defaults->getValues().size(), 13);

    for (const auto& row : defaultValues())
    {
        ASSERT_TRUE (defaults->getValues().contains (row.id)) << row.id;
        expectStoredAs (defaults->getValues()[row.id], row.stored, row.id);
    }
}

TEST (PresetList, DefaultIsRecordedFromThePresentValues)
{
    // Built on a changed state, a list records the values of that moment.
    FerrinAudioProcessor processor;
    // These changes come before the list exists, so the list must record them rather than the
    // parameters' own defaults.
    PlainParameterValues::set (processor, "attack", 80.0f);
    PlainParameterValues::set (processor, "limiter", 0.0f);
    PlainParameterValues::set (processor, "dc-offset-pre", 1.0f);

    PresetList list (processor.apvts);
    const auto& values = list.getPreset (0)->getValues();
    expectStoredAs (values["attack"], 80.0, "attack");
    // Limiter 0 must come back as an int, and the toggle as a bool, not as doubles.
    expectStoredAs (values["limiter"], 0, "limiter");
    expectStoredAs (values["dc-offset-pre"], true, "dc-offset-pre");
}

TEST (PresetList, AddsEmptyPresetsOrCopiesOfDefault)
{
    FerrinAudioProcessor processor;
    PresetList list (processor.apvts);

    // Passing false gives an empty preset, and passing true gives a copy of "Default"; each new
    // preset is appended after the existing ones.
    auto* empty = list.add ("Empty", false);
    auto* copy = list.add ("Copy", true);

    ASSERT_EQ (list.getNumPresets(), 3);
    EXPECT_EQ (list.getPreset (1), empty);
    EXPECT_EQ (list.getPreset (2), copy);
    // Indices past the end or below zero give nullptr rather than failing.
    EXPECT_EQ (list.getPreset (3), nullptr);
    EXPECT_EQ (list.getPreset (-1), nullptr);

    EXPECT_EQ (empty->getName(), "Empty");
    EXPECT_EQ (empty->getValues().size(), 0);
    EXPECT_EQ (copy->getName(), "Copy");
    // The copy walks its values in the same order as "Default".
    EXPECT_EQ (walkOrder (copy->getValues()), walkOrder (list.getPreset (0)->getValues()));

    for (const auto& row : defaultValues())
        expectStoredAs (copy->getValues()[row.id], row.stored, row.id);
}

//==============================================================================
TEST (PresetList, AppliesInTheTableOrderAsPlainChangesWithoutGestures)
{
    FerrinAudioProcessor processor;
    HostNotificationRecorder host (processor);

    // The processor is already at its defaults, yet applying "Default" still reports all 13
    // parameters.
    processor.presets.getPreset (0)->applyTo (processor.apvts);

    // The lock stays off, so every parameter is reported exactly once, in the table's order.
    ASSERT_EQ (host.changes.size(), std::size (valueOrder));

    for (size_t i = 0; i < host.changes.size(); ++i)
    {
        // Each recorded change carries an index into getParameters(), which is mapped back to an
        // ID here.
        auto* parameter = processor.getParameters()[host.changes[i].index];
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID(), valueOrder[i].id)
            << "position " << i + 1;
    }

    // Values are applied without beginning or ending any gesture.
    EXPECT_TRUE (host.gestures.empty());
}

TEST (PresetList, RecallSetsTheCrossoversAsStoredWithTheLockAside)
{
    // A list of its own, given the processor's lock, with presets whose crossovers lie apart
    // from the processor's: with the lock engaged, each arriving value would move the other.
    FerrinAudioProcessor processor;
    // This list is given the processor's filterLock, unlike the processor-free lists built in the
    // tests above.
    PresetList list (processor.apvts, &processor.filterLock);
    // "Locked" sets both crossovers and the lock on; "Unlocked" keeps the copied Default lock
    // (off) and sets the crossovers far apart.
    list.add ("Locked", true)->set ("crossover-low", 2000.0).set ("crossover-high", 3000.0).set ("crossover-lock", true);
    list.add ("Unlocked", true)->set ("crossover-low", 60.0).set ("crossover-high", 15000.0);

    // Recalling index 1 again after 2 shows that the order of recalls makes no difference.
    for (int index : { 1, 2, 1 })
    {
        // Each round turns the lock off, moves the crossovers to 700 and 900, then turns the lock
        // on, so every recall starts with the lock engaged.
        PlainParameterValues::set (processor, "crossover-lock", 0.0f);
        PlainParameterValues::set (processor, "crossover-low", 700.0f);
        PlainParameterValues::set (processor, "crossover-high", 900.0f);
        PlainParameterValues::set (processor, "crossover-lock", 1.0f);

        list.recall (index);

        const auto& stored = list.getPreset (index)->getValues();
        SCOPED_TRACE (list.getPreset (index)->getName());

        // All three values must match what the preset stored, whatever the lock was doing before
        // the recall.
        for (const auto* id : { "crossover-low", "crossover-high", "crossover-lock" })
            expectPlainNear (PlainParameterValues::get (processor, id), (float) (double) stored[id], id);
    }
}

TEST (PresetList, RecallOfAnIndexOutOfRangeChangesNothing)
{
    FerrinAudioProcessor processor;
    HostNotificationRecorder host (processor);

    // Covers a negative index, the index one past the last preset and a far larger one.
    for (int index : { -1, processor.presets.getNumPresets(), 1000 })
        processor.presets.recall (index);

    EXPECT_TRUE (host.changes.empty());
}

// Selects how the processor's values get changed before "Default" is applied.
struct ChangeSource
{
    // Used as the instance name and in failure output.
    const char* name;
    // When true, the changes are made on a second processor and carried over with
    // getStateInformation and setStateInformation.
    bool throughRestoredState;
};

// Lets gtest print the case by name rather than as raw bytes.
void PrintTo (const ChangeSource& c, std::ostream* os) { *os << c.name; }

class DefaultRestoreTest : public ::testing::TestWithParam<ChangeSource> {};

TEST_P (DefaultRestoreTest, DefaultReturnsAllThirteenParametersToTheirDefaults)
{
    FerrinAudioProcessor processor;

    if (GetParam().throughRestoredState)
    {
        FerrinAudioProcessor other;
        changeEverything (other);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        // The state is restored from the other processor, so this processor's own values were
        // never set directly.
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
    else
    {
        changeEverything (processor);
    }

    // The lock must be on before applying, so "Default" also has to turn it off.
    ASSERT_EQ (PlainParameterValues::get (processor, "crossover-lock"), 1.0f);

    processor.presets.getPreset (0)->applyTo (processor.apvts);
    expectAllAtDefaults (processor);
}

const ChangeSource changeSources[] = {
    { "ChangedByTheUser", false },
    { "ChangedByARestoredState", true },
};

// The name generator makes the instances read as ChangedByTheUser and ChangedByARestoredState.
INSTANTIATE_TEST_SUITE_P (PresetList, DefaultRestoreTest, ::testing::ValuesIn (changeSources),
                          [] (const ::testing::TestParamInfo<ChangeSource>& param) { return std::string (param.param.name); });

//==============================================================================
// One stored entry applied to a processor at its defaults: what it does, or that it is skipped.
enum class StoredKind { real, integer, boolean, text, nothing, bigInteger, array, notANumber };

// One stored value of a chosen kind for one ID; applying it either changes that parameter alone or
// changes nothing.
struct EntryCase
{
    const char* name;
    const char* id;
    StoredKind kind;
    // Source of the stored value for the kinds that use it; notANumber and nothing ignore it.
    double number;
    bool applied;
    // Read only when applied is true; it includes clamping to the parameter's range.
    float expectedPlain;   // when applied
};

void PrintTo (const EntryCase& c, std::ostream* os) { *os << c.name; }

// Builds the var of the requested kind from number; text turns 20.0 into a string, and array wraps
// the number as a one-element array.
juce::var makeStored (const EntryCase& c)
{
    switch (c.kind)
    {
        case StoredKind::real:        return c.number;
        case StoredKind::integer:     return (int) c.number;
        case StoredKind::boolean:     return c.number != 0.0;
        case StoredKind::text:        return juce::String (c.number);
        case StoredKind::nothing:     return {};
        case StoredKind::bigInteger:  return (juce::int64) c.number;
        case StoredKind::array:       return juce::Array<juce::var> { c.number };
        case StoredKind::notANumber:  return std::numeric_limits<double>::quiet_NaN();
    }

    // Reached only for a value outside the enum.
    return {};
}

class StoredEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P (StoredEntryTest, AppliesMatchingKindsAndSkipsTheRest)
{
    const auto& c = GetParam();
    FerrinAudioProcessor processor;
    // Snapshot of every plain value before the preset is applied.
    const auto before = PlainParameterValues::getAll (processor);
    HostNotificationRecorder host (processor);

    Preset probe ("Probe");
    // The probe holds just the one entry.
    probe.set (c.id, makeStored (c)).applyTo (processor.apvts);

    // Every parameter other than the target must keep exactly its earlier value.
    for (const auto& [id, value] : PlainParameterValues::getAll (processor))
    {
        if (c.applied && id == c.id)
            expectPlainNear (value, c.expectedPlain, id);
        else
            EXPECT_EQ (value, before.at (id)) << id;
    }

    // One change is reported when the entry is applied and none when it is skipped; neither case
    // begins a gesture.
    EXPECT_EQ (host.changes.size(), c.applied ? 1u : 0u);
    EXPECT_TRUE (host.gestures.empty());
}

// The kind must match the parameter exactly (double for floats, int for "limiter", bool for
// toggles); numbers outside the range are clamped, so 900 attack gives 500, -100 gain gives -70
// and limiter -3 gives 0.
const EntryCase entryCases[] = {
    { "FloatAsDouble",            "attack",    StoredKind::real,       12.5,   true,  12.5f },
    { "FloatAboveItsRange",       "attack",    StoredKind::real,       900.0,  true,  500.0f },
    { "FloatBelowItsRange",       "gain",      StoredKind::real,       -100.0, true,  -70.0f },
    { "IntAsInt",                 "limiter",   StoredKind::integer,    0.0,    true,  0.0f },
    { "IntBelowItsRange",         "limiter",   StoredKind::integer,    -3.0,   true,  0.0f },
    { "BoolAsBool",               "hardknee",  StoredKind::boolean,    1.0,    true,  1.0f },
    { "UnknownId",                "no-such",   StoredKind::real,       1.0,    false, 0.0f },
    { "EmptyId",                  "",          StoredKind::real,       1.0,    false, 0.0f },
    { "FloatGivenAnInt",          "attack",    StoredKind::integer,    5.0,    false, 0.0f },
    { "FloatGivenABool",          "attack",    StoredKind::boolean,    1.0,    false, 0.0f },
    { "FloatGivenText",           "attack",    StoredKind::text,       20.0,   false, 0.0f },
    { "FloatGivenNothing",        "attack",    StoredKind::nothing,    0.0,    false, 0.0f },
    { "FloatGivenABigInteger",    "attack",    StoredKind::bigInteger, 5.0,    false, 0.0f },
    { "FloatGivenAnArray",        "attack",    StoredKind::array,      5.0,    false, 0.0f },
    { "FloatGivenNotANumber",     "attack",    StoredKind::notANumber, 0.0,    false, 0.0f },
    { "IntGivenADouble",          "limiter",   StoredKind::real,       0.0,    false, 0.0f },
    { "IntGivenABool",            "limiter",   StoredKind::boolean,    0.0,    false, 0.0f },
    { "BoolGivenAnInt",           "multiband", StoredKind::integer,    1.0,    false, 0.0f },
    { "BoolGivenADouble",         "multiband", StoredKind::real,       1.0,    false, 0.0f },
};

INSTANTIATE_TEST_SUITE_P (Preset, StoredEntryTest, ::testing::ValuesIn (entryCases),
                          [] (const ::testing::TestParamInfo<EntryCase>& param) { return std::string (param.param.name); });

//==============================================================================
TEST (PresetMenu, EachItemAppliesItsOwnPreset)
{
    FerrinAudioProcessor processor;
    PresetList list (processor.apvts);
    list.add ("Slow", true)->set ("attack", 200.0);
    list.add ("Half", false)->set ("mix", 0.5);

    // One item for each preset, in list order, starting with "Default".
    const auto menu = list.createMenu();
    std::vector<juce::PopupMenu::Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());

    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "Default");
    EXPECT_EQ (items[1].text, "Slow");
    EXPECT_EQ (items[2].text, "Half");

    for (const auto& item : items)
    {
        EXPECT_TRUE (item.isEnabled) << item.text;
        EXPECT_FALSE (item.isTicked) << item.text;
        ASSERT_TRUE (item.action != nullptr) << item.text;
    }

    // "Half" was added empty apart from mix, so attack keeps its default of 0.
    items[2].action();
    EXPECT_FLOAT_EQ (PlainParameterValues::get (processor, "mix"), 0.5f);
    EXPECT_FLOAT_EQ (PlainParameterValues::get (processor, "attack"), 0.0f);

    // "Slow" is a copy of Default with attack 200, so it also puts mix back to 1.
    items[1].action();
    EXPECT_FLOAT_EQ (PlainParameterValues::get (processor, "attack"), 200.0f);
    EXPECT_FLOAT_EQ (PlainParameterValues::get (processor, "mix"), 1.0f) << "copied from Default";

    // Release is changed by hand, so the Default item has something to undo.
    PlainParameterValues::set (processor, "release", 400.0f);
    items[0].action();
    expectAllAtDefaults (processor);
}

TEST (PresetMenu, ActionsOfAMenuThatOutlivedItsListDoNothing)
{
    FerrinAudioProcessor processor;
    HostNotificationRecorder host (processor);
    juce::PopupMenu menu;

    {
        // The list lives only inside this block, so it is destroyed before the menu's actions run.
        PresetList list (processor.apvts);
        list.add ("Slow", false)->set ("attack", 200.0);
        menu = list.createMenu();
    }

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        it.getItem().action();

    // Attack stays at 0 and no change is reported.
    EXPECT_EQ (PlainParameterValues::get (processor, "attack"), 0.0f);
    EXPECT_TRUE (host.changes.empty());
}

TEST (PresetMenu, ActionsOfAMenuThatOutlivedItsProcessorDoNothing)
{
    // Held on the heap so the processor can be destroyed while its menu lives on.
    auto processor = std::make_unique<FerrinAudioProcessor>();
    const auto menu = processor->presets.createMenu();
    processor.reset();

    int itemsRun = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++itemsRun)
        it.getItem().action();

    // The processor's own list yields ten items, and each one is run after the processor is gone.
    EXPECT_EQ (itemsRun, 10);
}

TEST (PresetMenu, ShowsAtTheMouseAndDismissingChangesNothing)
{
    auto& desktop = juce::Desktop::getInstance();

    // Showing a menu needs a display, so the test is skipped without one.
    if (desktop.getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to show a menu on";

    tolerateXErrors();

    auto processor = std::make_unique<FerrinAudioProcessor>();

    {
        HostNotificationRecorder host (*processor);
        const auto before = PlainParameterValues::getAll (*processor);
        const auto windowsBefore = desktop.getNumComponents();

        // The menu is shown without choosing any item.
        processor->presets.showMenu();

        ASSERT_EQ (desktop.getNumComponents(), windowsBefore + 1) << "the menu opens as its own window";
        // The newest desktop component is taken to be the menu window.
        auto* window = desktop.getComponent (desktop.getNumComponents() - 1);
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isShowing());
        // The menu places itself beside the pointer, on whichever side it fits.
        EXPECT_TRUE (window->getScreenBounds().expanded (4).contains (desktop.getMousePosition()))
            << window->getScreenBounds().toString() << " vs " << desktop.getMousePosition().toString();

        // Returns true because a menu was open to dismiss.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        // Dismissing without a choice leaves every value as it was and reports nothing.
        EXPECT_EQ (PlainParameterValues::getAll (*processor), before);
        EXPECT_TRUE (host.changes.empty());
    }

    // A menu still open when its processor goes away can still be dismissed.
    processor->presets.showMenu();
    // The processor is destroyed while its menu is still open.
    processor.reset();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}
