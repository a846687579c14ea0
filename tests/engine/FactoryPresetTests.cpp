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
    const char* name;
    double range;
    bool hardKnee;
    double attack, release;
    bool multiband;
    double crossoverLow, crossoverHigh;
    bool crossoverLock;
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

constexpr int numPresets = (int) std::size (presetTable);

/** The 13 stored values of a row, with the kinds the presets store them as. */
std::vector<std::pair<juce::String, juce::var>> storedValues (const PresetRow& row)
{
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

const Preset& presetNamed (FerrinAudioProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.presets.getNumPresets(); ++i)
        if (processor.presets.getPreset (i)->getName() == name)
            return *processor.presets.getPreset (i);

    throw std::runtime_error ("no preset named " + name.toStdString());
}

void apply (FerrinAudioProcessor& processor, const juce::String& name)
{
    presetNamed (processor, name).applyTo (processor.apvts);
}

float plain (FerrinAudioProcessor& processor, const char* id)
{
    return PlainParameterValues::get (processor, id);
}

void expectHz (float actual, double expected, const char* what)
{
    EXPECT_NEAR (actual, expected, 1.0e-4 * expected + 1.0e-3) << what;
}

//==============================================================================
/** The crossovers as the lock sees them, in normalised values computed from the parameter
    range: n = ((f - 10) / 19990) ^ 0.18690355.
*/
double normalisedCrossover (double hz)  { return std::pow ((hz - 10.0) / 19990.0, 0.18690355); }
double crossoverHz (double normalised)  { return 10.0 + 19990.0 * std::pow (normalised, 1.0 / 0.18690355); }

struct CrossoverModel
{
    double low = normalisedCrossover (500.0);
    double high = normalisedCrossover (5000.0);
    bool locked = false;
    double distance = 0.0;

    /** A preset moves "crossover-low", then "crossover-lock", then "crossover-high"; while
        locked, each arriving crossover drags the other by the distance taken on locking.
    */
    void apply (const PresetRow& row)
    {
        low = normalisedCrossover (row.crossoverLow);

        if (locked)
            high = std::clamp (low + distance, 0.0, 1.0);

        locked = row.crossoverLock;

        if (locked)
            distance = high - low;

        high = normalisedCrossover (row.crossoverHigh);

        if (locked)
            low = std::clamp (high - distance, 0.0, 1.0);
    }
};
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
    const auto menu = processor.presets.createMenu();

    EXPECT_EQ (menu.getNumItems(), numPresets);

    int position = 0;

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
        EXPECT_TRUE (item.action != nullptr) << item.text;
    }

    EXPECT_EQ (position, numPresets);
}

TEST (FactoryPresets, MenuItemRecallsItsPreset)
{
    FerrinAudioProcessor processor;
    apply (processor, "OTT on steroids");

    // "Drum crush" is the third item.
    const auto menu = processor.presets.createMenu();
    juce::PopupMenu::MenuItemIterator it (menu);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (it.next());

    ASSERT_EQ (it.getItem().text, "Drum crush");
    it.getItem().action();

    EXPECT_FLOAT_EQ (plain (processor, "range"), 40.0f);
    EXPECT_FLOAT_EQ (plain (processor, "attack"), 5.0f);
    EXPECT_FLOAT_EQ (plain (processor, "release"), 25.0f);
    EXPECT_EQ (plain (processor, "multiband"), 0.0f);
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
    apply (processor, "OTT on steroids");
    apply (processor, "Drum crush");

    EXPECT_EQ (plain (processor, "multiband"), 0.0f);
    expectHz (plain (processor, "crossover-low"), 500.0, "crossover-low");
    expectHz (plain (processor, "crossover-high"), 5000.0, "crossover-high");
    EXPECT_EQ (plain (processor, "limiter"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "release"), 25.0f);
}

TEST (FactoryPresets, PerfectFilterBassAfterDefaultDragsTheLowCrossover)
{
    FerrinAudioProcessor processor;
    apply (processor, "Default");
    apply (processor, "Perfect filter bass");

    EXPECT_NEAR (plain (processor, "crossover-low"), 14.4f, 0.05f);
    expectHz (plain (processor, "crossover-high"), 650.0, "crossover-high");
    EXPECT_EQ (plain (processor, "crossover-lock"), 1.0f);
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
    int before, after;
};

class PresetPairTest : public ::testing::TestWithParam<PresetPair> {};

TEST_P (PresetPairTest, ApplyingSetsEveryParameter)
{
    const auto& before = presetTable[GetParam().before];
    const auto& after = presetTable[GetParam().after];

    FerrinAudioProcessor processor;
    CrossoverModel model;

    apply (processor, before.name);
    model.apply (before);

    HostNotificationRecorder host (processor);
    apply (processor, after.name);
    model.apply (after);

    for (const auto& [id, stored] : storedValues (after))
    {
        if (id.startsWith ("crossover-") && id != "crossover-lock")
            continue;

        const auto expected = (float) (double) stored;
        EXPECT_NEAR (plain (processor, id.toRawUTF8()), expected, 1.0e-5f * std::max (1.0f, std::abs (expected))) << id;
    }

    expectHz (plain (processor, "crossover-low"), crossoverHz (model.low), "crossover-low");
    expectHz (plain (processor, "crossover-high"), crossoverHz (model.high), "crossover-high");

    // Every parameter reaches the host as a plain change; no gesture is begun or ended.
    std::set<int> reported;

    for (const auto& change : host.changes)
        reported.insert (change.index);

    EXPECT_EQ (reported.size(), 13u);
    EXPECT_TRUE (host.gestures.empty());
}

std::vector<PresetPair> everyPair()
{
    std::vector<PresetPair> pairs;

    for (int before = 0; before < numPresets; ++before)
        for (int after = 0; after < numPresets; ++after)
            pairs.push_back ({ before, after });

    return pairs;
}

std::string pairName (const ::testing::TestParamInfo<PresetPair>& param)
{
    auto identifier = [] (const char* name)
    {
        std::string result;

        for (auto* c = name; *c != 0; ++c)
            if (std::isalnum ((unsigned char) *c))
                result += *c;

        return result;
    };

    return identifier (presetTable[param.param.after].name) + "After" + identifier (presetTable[param.param.before].name);
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, PresetPairTest, ::testing::ValuesIn (everyPair()), pairName);
