/*
 * Checks the processor's ten factory presets against a table written into the test: their names
 * and order in the list and in the menu, the thirteen values each one stores along with the var
 * kind of each, and what recalling a preset does to the parameters. Helpers find presets by name
 * through processor.presets and read parameters as plain values through PlainParameterValues. The
 * crossover cases check that a locking preset engages the lock with its stored spacing and that a
 * non-locking preset restores both crossovers exactly. A parameterised suite recalls every ordered
 * pair of presets, 100 cases, and checks that each parameter is set and reported to the host once,
 * with no gesture.
 */
#include "engine/FerrinAudioProcessor.h"
#include "tests/support/HostNotificationRecorder.h"
#include "tests/support/PlainParameterValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
/** The factory table with the cells that keep "Default" filled in. Every preset also keeps
    "gain" 0, "mix" 1 and both DC blockers off. "limiter": 0 limiter, 1 clipper.
*/
struct PresetRow
{
    // Must match the preset's name exactly, because indexOf finds presets by string comparison.
    const char* name;
    double range;
    bool hardKnee;
    double attack, release;
    bool multiband;
    double crossoverLow, crossoverHigh;
    bool crossoverLock;
    // This is held as an int so that storedValues produces an int var.
    // EachStoresAllThirteenValuesWithTheirKinds then demands that the preset also stores "limiter"
    // as an int.
    int limiter;
};

const PresetRow presetTable[] = {
    { "Default",                   99.0,  false, 0.0,   30.0,  false, 500.0,  5000.0, false, 1 },
    { "OTT on steroids",           99.0,  false, 0.0,   100.0, true,  88.3,   2500.0, false, 0 },
    { "Drum crush",                40.0,  false, 5.0,   25.0,  false, 500.0,  5000.0, false, 1 },
    { "Flat & saturated",          99.0,  false, 10.0,  60.0,  false, 500.0,  5000.0, false, 0 },
    { "Loud & balanced",           99.0,  false, 1.0,   70.0,  true,  350.0,  2500.0, false, 0 },
    { "Full clip",                 100.0, false, 50.0,  0.0,   false, 500.0,  5000.0, false, 1 },
    { "Perfect filter bass",       99.0,  false, 120.0, 20.0,  true,  300.0,  650.0,  true,  0 },
    { "Glitching is good",         30.0,  true,  20.0,  10.0,  true,  1300.0, 3200.0, true,  1 },
    { "Hurt me plenty",            100.0, true,  500.0, 10.0,  false, 500.0,  5000.0, false, 1 },
    { "Tobrin's gear replacement", 60.0,  false, 150.0, 20.0,  true,  90.0,   670.0,  false, 0 },
};

// This is 10, derived from the table, so adding a row changes every count the tests expect.
constexpr int numPresets = (int) std::size (presetTable);

/** The 13 stored values of a row, with the kinds the presets store them as. */
std::vector<std::pair<juce::String, juce::var>> storedValues (const PresetRow& row)
{
    // Each var takes its kind from the C++ type it is built from: double stays double, bool stays
    // bool, int stays int. These kinds are what the stored values are compared against.
    return {
        { "attack", row.attack },             { "release", row.release },
        { "gain", 0.0 },                      { "range", row.range },
        { "hardknee", row.hardKnee },         { "multiband", row.multiband },
        { "crossover-low", row.crossoverLow }, { "crossover-high", row.crossoverHigh },
        { "crossover-lock", row.crossoverLock }, { "dc-offset-pre", false },
        { "dc-offset-post", false },          { "limiter", row.limiter },
        { "mix", 1.0 },
    };
}

// This is a linear search by name. It throws instead of returning -1, so a missing preset fails
// the test with its name rather than indexing out of range.
int indexOf (FerrinAudioProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.presets.getNumPresets(); ++i)
        if (processor.presets.getPreset (i)->getName() == name)
            return i;

    throw std::runtime_error ("no preset named " + name.toStdString());
}

const Preset& presetNamed (FerrinAudioProcessor& processor, const juce::String& name)
{
    // Dereferencing is only reached with an index that indexOf found within range.
    return *processor.presets.getPreset (indexOf (processor, name));
}

/** Recalls the preset as its menu item does. */
void apply (FerrinAudioProcessor& processor, const juce::String& name)
{
    processor.presets.recall (indexOf (processor, name));
}

float plain (FerrinAudioProcessor& processor, const char* id)
{
    return PlainParameterValues::get (processor, id);
}

void expectHz (float actual, double expected, const char* what)
{
    // The tolerance is relative 1e-4 plus 1e-3 Hz absolute. At 5000 Hz that allows 0.501 Hz; at
    // 88.3 Hz it allows about 0.0098 Hz.
    EXPECT_NEAR (actual, expected, 1.0e-4 * expected + 1.0e-3) << what;
}

/** A crossover's normalised value, as the lock measures its spacing, computed from the
    parameter range: n = ((f - 10) / 19990) ^ 0.18690355.
*/
double normalisedCrossover (double hz)  { return std::pow ((hz - 10.0) / 19990.0, 0.18690355); }
} // namespace

//==============================================================================
TEST (FactoryPresets, ListsTenPresetsInTableOrder)
{
    FerrinAudioProcessor processor;

    ASSERT_EQ (processor.presets.getNumPresets(), numPresets);

    for (int i = 0; i < numPresets; ++i)
        EXPECT_EQ (processor.presets.getPreset (i)->getName(), presetTable[i].name) << "position " << i + 1;
}

TEST (FactoryPresets, MenuHoldsTenEnabledUntickedItemsInTableOrder)
{
    FerrinAudioProcessor processor;
    // The menu is built fresh from the same preset list that ListsTenPresetsInTableOrder reads.
    const auto menu = processor.presets.createMenu();

    EXPECT_EQ (menu.getNumItems(), numPresets);

    int position = 0;

    // Passing true makes the iterator search submenus as well, so a nested item would push the
    // position past ten and fail the check.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next(); ++position)
    {
        const auto& item = it.getItem();
        ASSERT_LT (position, numPresets);
        EXPECT_EQ (item.text, presetTable[position].name);
        EXPECT_TRUE (item.isEnabled) << item.text;
        EXPECT_FALSE (item.isTicked) << item.text;
        EXPECT_FALSE (item.isSeparator) << item.text;
        EXPECT_FALSE (item.isSectionHeader) << item.text;
        EXPECT_EQ (item.subMenu, nullptr) << item.text;
        // Recall goes through the item's action rather than a returned item ID;
        // MenuItemRecallsItsPreset calls these actions directly.
        EXPECT_TRUE (item.action != nullptr) << item.text;
    }

    EXPECT_EQ (position, numPresets);
}

TEST (FactoryPresets, MenuItemRecallsItsPreset)
{
    FerrinAudioProcessor processor;
    // Starting from a preset with multiband on, attack 0 and release 100 means the values checked
    // below can only be right if the item's action changed them.
    apply (processor, "OTT on steroids");

    // "Drum crush" is the third item.
    const auto menu = processor.presets.createMenu();
    juce::PopupMenu::MenuItemIterator it (menu);

    // The iterator starts before the first item, so three calls to next() land on the third item.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (it.next());

    ASSERT_EQ (it.getItem().text, "Drum crush");
    it.getItem().action();

    EXPECT_FLOAT_EQ (plain (processor, "range"), 40.0f);
    EXPECT_FLOAT_EQ (plain (processor, "attack"), 5.0f);
    EXPECT_FLOAT_EQ (plain (processor, "release"), 25.0f);
    EXPECT_EQ (plain (processor, "multiband"), 0.0f);

    // "Perfect filter bass", the seventh, sets its crossovers as stored with the lock on.
    for (int i = 3; i < 7; ++i)
        ASSERT_TRUE (it.next());

    // Four more calls to next() move the iterator from the third item to the seventh.
    ASSERT_EQ (it.getItem().text, "Perfect filter bass");
    it.getItem().action();

    expectHz (plain (processor, "crossover-low"), 300.0, "crossover-low");
    expectHz (plain (processor, "crossover-high"), 650.0, "crossover-high");
    EXPECT_EQ (plain (processor, "crossover-lock"), 1.0f);
}

TEST (FactoryPresets, EachStoresAllThirteenValuesWithTheirKinds)
{
    FerrinAudioProcessor processor;

    for (const auto& row : presetTable)
    {
        const auto& values = presetNamed (processor, row.name).getValues();
        EXPECT_EQ (values.size(), 13) << row.name;

        for (const auto& [id, expected] : storedValues (row))
        {
            ASSERT_TRUE (values.contains (id)) << row.name << ": " << id;
            const auto stored = values[id];
            // Kinds are compared separately from values because a bool stored as 1.0 would still
            // compare equal as a double.
            EXPECT_EQ (stored.isDouble(), expected.isDouble()) << row.name << ": " << id;
            EXPECT_EQ (stored.isBool(), expected.isBool()) << row.name << ": " << id;
            EXPECT_EQ (stored.isInt(), expected.isInt()) << row.name << ": " << id;
            EXPECT_EQ ((double) stored, (double) expected) << row.name << ": " << id;
        }
    }
}

//==============================================================================
TEST (FactoryPresets, DrumCrushAfterOttResetsWhatItDoesNotSet)
{
    FerrinAudioProcessor processor;
    // The earlier preset leaves multiband on, crossovers at 88.3 and 2500 Hz and the limiter at 0.
    // Drum crush has to overwrite every one of them.
    apply (processor, "OTT on steroids");
    apply (processor, "Drum crush");

    EXPECT_EQ (plain (processor, "multiband"), 0.0f);
    expectHz (plain (processor, "crossover-low"), 500.0, "crossover-low");
    expectHz (plain (processor, "crossover-high"), 5000.0, "crossover-high");
    EXPECT_EQ (plain (processor, "limiter"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "release"), 25.0f);
}

TEST (FactoryPresets, LockingPresetsEngageTheLockWithTheirStoredSpacing)
{
    for (const auto& row : presetTable)
    {
        if (! row.crossoverLock)
            continue;

        // Every preset serves as the starting point, including the locking ones and the preset
        // itself, so the lock state before the recall covers both on and off.
        for (const auto& before : presetTable)
        {
            SCOPED_TRACE (std::string (row.name) + " after " + before.name);
            FerrinAudioProcessor processor;
            apply (processor, before.name);
            apply (processor, row.name);

            expectHz (plain (processor, "crossover-low"), row.crossoverLow, "crossover-low");
            expectHz (plain (processor, "crossover-high"), row.crossoverHigh, "crossover-high");
            ASSERT_EQ (plain (processor, "crossover-lock"), 1.0f);

            // The next move of one crossover takes the other along at the stored spacing.
            const auto spacing = normalisedCrossover (row.crossoverHigh) - normalisedCrossover (row.crossoverLow);
            auto& low = PlainParameterValues::parameter (processor, "crossover-low");
            auto& high = PlainParameterValues::parameter (processor, "crossover-high");

            // For "Perfect filter bass", 300 Hz normalises to about 0.453 and 650 Hz to about
            // 0.526, a spacing near 0.072. Moving low to 0.3 should therefore put high near 0.372.
            low.setValueNotifyingHost (0.3f);
            EXPECT_NEAR (high.getValue(), 0.3 + spacing, 1.0e-5);
            high.setValueNotifyingHost (0.8f);
            EXPECT_NEAR (low.getValue(), 0.8 - spacing, 1.0e-5);
        }
    }
}

TEST (FactoryPresets, PresetWithTheLockOffRestoresBothCrossoversExactly)
{
    for (const auto* locking : { "Perfect filter bass", "Glitching is good" })
    {
        for (const auto& row : presetTable)
        {
            if (row.crossoverLock)
                continue;

            FerrinAudioProcessor processor;
            apply (processor, locking);
            // The lock is on before the non-locking recall. If it coupled the crossovers during
            // the recall, setting one of them would drag the other away from its stored value.
            ASSERT_EQ (plain (processor, "crossover-lock"), 1.0f);

            apply (processor, row.name);
            SCOPED_TRACE (std::string (row.name) + " after " + locking);
            expectHz (plain (processor, "crossover-low"), row.crossoverLow, "crossover-low");
            expectHz (plain (processor, "crossover-high"), row.crossoverHigh, "crossover-high");
            EXPECT_EQ (plain (processor, "crossover-lock"), 0.0f);
        }
    }
}

//==============================================================================
struct PresetPair
{
    // These are indices into presetTable; the first preset is recalled, then the second.
    int before, after;
};

class PresetPairTest : public ::testing::TestWithParam<PresetPair> {};

TEST_P (PresetPairTest, ApplyingSetsEveryParameter)
{
    const auto& before = presetTable[GetParam().before];
    const auto& after = presetTable[GetParam().after];

    FerrinAudioProcessor processor;
    apply (processor, before.name);

    // The recorder is attached only after the first recall, so it sees nothing but the second
    // recall's notifications.
    HostNotificationRecorder host (processor);
    apply (processor, after.name);

    // Every stored value, the crossovers too, whatever the lock did before and does now.
    for (const auto& [id, stored] : storedValues (after))
    {
        // The var is read as a double and then narrowed to a float. Bools become 0 or 1 and the
        // int limiter value becomes 0 or 1.
        const auto expected = (float) (double) stored;
        // The tolerance is 1e-5 relative with a floor of 1. That is 0.05 at 5000 Hz and 1e-5 for a
        // value of 0.
        EXPECT_NEAR (plain (processor, id.toRawUTF8()), expected, 1.0e-5f * std::max (1.0f, std::abs (expected))) << id;
    }

    // Every parameter reaches the host once, as a plain change; no gesture is begun or ended.
    std::set<int> reported;

    for (const auto& change : host.changes)
        reported.insert (change.index);

    // Thirteen distinct indices together with thirteen changes in all means each parameter was
    // reported exactly once. This holds even for a value that already matched, as when a preset is
    // recalled after itself.
    EXPECT_EQ (reported.size(), 13u);
    EXPECT_EQ (host.changes.size(), 13u);
    EXPECT_TRUE (host.gestures.empty());
}

std::vector<PresetPair> everyPair()
{
    std::vector<PresetPair> pairs;

    // This gives 10 × 10 = 100 pairs, including each preset followed by itself.
    for (int before = 0; before < numPresets; ++before)
        for (int after = 0; after < numPresets; ++after)
            pairs.push_back ({ before, after });

    return pairs;
}

std::string pairName (const ::testing::TestParamInfo<PresetPair>& param)
{
    // Test names may only contain letters and digits, so spaces, ampersands and apostrophes are
    // dropped; for example, "Flat & saturated" becomes "Flatsaturated".
    auto identifier = [] (const char* name)
    {
        std::string result;

        for (auto* c = name; *c != 0; ++c)
            if (std::isalnum ((unsigned char) *c))
                result += *c;

        return result;
    };

    // The name puts the second preset first, giving names such as "FullclipAfterDefault".
    return identifier (presetTable[param.param.after].name) + "After" + identifier (presetTable[param.param.before].name);
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, PresetPairTest, ::testing::ValuesIn (everyPair()), pairName);
