/*
 * Tests for saving and restoring the processor's state. They check that all parameter values
 * survive a round trip, that the saved tree has the expected layout, and that malformed blobs are
 * refused: truncated, random, forged, deeply nested or with bad UTF-8 text. They also check
 * restores that involve the switches and the crossover lock. The StateTest fixture puts every
 * parameter away from its default and snapshots the plain values, so each refused restore can be
 * compared against that snapshot. The free helpers wrap getStateInformation, setStateInformation
 * and the ValueTree binary writer, and StateBlobReader is also tested directly on hand-written
 * bytes.
 */
#include "engine/FerrinAudioProcessor.h"
#include "engine/StateBlobReader.h"
#include "tests/support/CaseName.h"
#include "tests/support/HostNotificationRecorder.h"
#include "tests/support/PlainParameterValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
/** A plain value for every parameter, none of them its default. */
const std::map<juce::String, float> nonDefaultValues {
    { "attack", 12.5f },         { "release", 250.0f },        { "gain", -6.0f },
    { "range", 40.0f },          { "hardknee", 1.0f },         { "multiband", 1.0f },
    { "crossover-low", 300.0f }, { "crossover-high", 650.0f }, { "crossover-lock", 0.0f },
    { "dc-offset-pre", 1.0f },   { "dc-offset-post", 1.0f },   { "limiter", 0.0f },
    { "mix", 0.25f },
};

using PlainParameterValues::get;
using PlainParameterValues::set;

// Maps each ranged parameter's ID to its plain value by passing the normalised getValue through
// the parameter's own range. Parameters that are not RangedAudioParameter are skipped. Comparing
// two of these maps with == compares the floats exactly.
std::map<juce::String, float> allPlainValues (FerrinAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());

    return values;
}

// Sets the values in map order, which is alphabetical by ID. So "crossover-high" comes before
// "crossover-lock", and both come before "crossover-low".
void setAll (FerrinAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
        set (processor, id, value);
}

// Starts from an empty block, so the block holds only the processor's state; a block that already
// has bytes is appended to, as a later test shows.
juce::MemoryBlock saved (FerrinAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (FerrinAudioProcessor& processor, const juce::MemoryBlock& block)
{
    // setStateInformation takes an int size, so the block's size is narrowed here.
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** A tree with a property of every kind the binary form knows, nested children and arrays. */
juce::ValueTree everyKindOfTree()
{
    // The int64 value 1 << 40 is 1099511627776, which is too large for 32 bits, so it has to keep
    // its 64-bit form through a write and read.
    juce::ValueTree root ("Root");
    root.setProperty ("int", 42, nullptr);
    root.setProperty ("negative", -7, nullptr);
    root.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("double", 3.25, nullptr);
    root.setProperty ("yes", true, nullptr);
    root.setProperty ("no", false, nullptr);
    // Two-byte UTF-8 sequence in the middle of the text, so the reader's text decoding is
    // exercised.
    root.setProperty ("text", "h\xc3\xa9llo", nullptr);
    root.setProperty ("empty", "", nullptr);
    // The binary value has a zero byte between two others, so a reader that stopped at a zero
    // would keep only one byte of the three.
    root.setProperty ("binary", juce::var (juce::MemoryBlock ("\x01\x00\x02", 3)), nullptr);
    root.setProperty ("void", juce::var(), nullptr);
    root.setProperty ("undefined", juce::var::undefined(), nullptr);

    // The array nests a second array, so array values are read recursively as well as trees.
    juce::Array<juce::var> inner { 1, "two", juce::Array<juce::var> { 3.0, false } };
    root.setProperty ("array", inner, nullptr);

    juce::ValueTree child ("Child");
    child.setProperty ("id", "a", nullptr);
    child.appendChild (juce::ValueTree ("Grandchild"), nullptr);
    root.appendChild (child, nullptr);
    root.appendChild (juce::ValueTree ("Second"), nullptr);
    return root;
}

// Produces the framework's own binary form of a tree, which is the input both the processor and
// StateBlobReader are fed.
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    // Flushing puts every byte into the block before it is returned, independent of when the
    // stream's destructor runs.
    out.flush();
    return block;
}

class StateTest : public ::testing::Test
{
protected:
    // Every parameter starts away from its default, so a refused restore that reset anything would
    // show up as a change.
    void SetUp() override
    {
        setAll (processor, nonDefaultValues);
        before = allPlainValues (processor);
    }

    // A refused blob must leave every value exactly as it was and must not swap in another tree
    // either. The root has to keep the type "Parameters".
    void expectUnchanged (const juce::String& what)
    {
        EXPECT_EQ (allPlainValues (processor), before) << what;
        EXPECT_TRUE (processor.apvts.state.hasType ("Parameters")) << what;
    }

    // Takes a raw pointer and size, so that null data and zero or negative sizes can be passed
    // through unchanged.
    void expectRefused (const void* data, int size, const juce::String& what)
    {
        processor.setStateInformation (data, size);
        expectUnchanged (what);
    }

    void expectRefused (const juce::MemoryBlock& block, const juce::String& what)
    {
        expectRefused (block.getData(), (int) block.getSize(), what);
    }

    FerrinAudioProcessor processor;
    // Snapshot of the plain values taken in SetUp, after the non-default values were applied.
    std::map<juce::String, float> before;
};
} // namespace

TEST_F (StateTest, RoundTripRestoresAllThirteenValues)
{
    // The block saved here comes from the fixture processor, which holds every non-default value.
    const auto block = saved (processor);

    FerrinAudioProcessor fresh;
    restore (fresh, block);

    const auto restored = allPlainValues (fresh);
    // 13 is the number of entries in nonDefaultValues, so each parameter has exactly one value to
    // compare.
    ASSERT_EQ (restored.size(), 13u);

    // The tolerance is relative above 1. For release at 250 it is 0.25; for mix at 0.25 it is
    // 0.001.
    for (const auto& [id, value] : nonDefaultValues)
        EXPECT_NEAR (restored.at (id), value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
}

TEST_F (StateTest, SavedTreeHoldsOneParamNodePerParameterWithPlainValues)
{
    const auto block = saved (processor);
    // The framework's reader parses the block, so the layout is checked independently of
    // StateBlobReader.
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    ASSERT_TRUE (tree.hasType ("Parameters"));
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 13);

    std::map<juce::String, float> stored;

    for (const auto& child : tree)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        // Each PARAM node holds exactly "id" and "value", nothing else and no children.
        EXPECT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ (child.getNumChildren(), 0);
        EXPECT_TRUE (child.getProperty ("value").isDouble());
        // The stored values are compared with the plain values, which shows the tree holds plain
        // units and not normalised ones.
        stored[child.getProperty ("id").toString()] = (float) child.getProperty ("value");
    }

    for (const auto& [id, value] : nonDefaultValues)
        EXPECT_NEAR (stored.at (id), value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
}

TEST_F (StateTest, SavingAppendsToTheBytesAlreadyInTheBlock)
{
    const auto alone = saved (processor);

    // The block already holds four bytes from the caller, and those bytes must survive the save.
    juce::MemoryBlock block ("HOST", 4);
    processor.getStateInformation (block);

    // The block grows by exactly the size of a standalone save: the state is appended, not written
    // over what was there.
    ASSERT_EQ (block.getSize(), 4 + alone.getSize());
    EXPECT_EQ (std::memcmp (block.getData(), "HOST", 4), 0);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (block.getData()) + 4, alone.getData(), alone.getSize()), 0);
}

TEST_F (StateTest, SavesAChangeMadeJustBefore)
{
    // No message-loop turn between the change and the save.
    set (processor, "gain", -33.0f);
    set (processor, "hardknee", 0.0f);
    const auto block = saved (processor);

    FerrinAudioProcessor fresh;
    restore (fresh, block);
    EXPECT_NEAR (get (fresh, "gain"), -33.0f, 1.0e-3f);
    // A switch is checked exactly, since its plain value can only be 0 or 1.
    EXPECT_EQ (get (fresh, "hardknee"), 0.0f);
}

TEST_F (StateTest, AcceptsTrailingBytesAfterTheTree)
{
    FerrinAudioProcessor other;
    set (other, "range", 12.0f);

    auto block = saved (other);
    // Four zero bytes plus the eight characters of "trailing" make 12. The size is given
    // explicitly because the literal contains zeros.
    block.append ("\0\0\0\0trailing", 12);
    restore (processor, block);

    EXPECT_NEAR (get (processor, "range"), 12.0f, 1.0e-3f);
}

TEST_F (StateTest, SwapsInAValidTreeOfAnotherType)
{
    juce::ValueTree foreign ("SomethingElse");
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "gain", nullptr);
    param.setProperty ("value", -20.0, nullptr);
    foreign.appendChild (param, nullptr);

    // A well-formed tree of another root type is not refused. It becomes the state as it is, and
    // its PARAM children still set values.
    restore (processor, bytesOf (foreign));

    EXPECT_TRUE (processor.apvts.state.hasType ("SomethingElse"));
    EXPECT_NEAR (get (processor, "gain"), -20.0f, 1.0e-3f);
}

TEST_F (StateTest, AStoredValueThatIsNotANumberGivesTheDefault)
{
    // Two separate saves of the same state supply the data and the size. Both temporaries live
    // until the end of the statement.
    auto tree = juce::ValueTree::readFromData (saved (processor).getData(), saved (processor).getSize());

    for (auto child : tree)
        if (child.getProperty ("id") == "gain" || child.getProperty ("id") == "range")
            child.setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);

    // The value-tree state also takes values from children of other types that carry an id.
    juce::ValueTree stray ("NotAParam");
    stray.setProperty ("id", "mix", nullptr);
    // A NaN with its sign bit set must be caught just like a positive NaN.
    stray.setProperty ("value", -std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.appendChild (stray, nullptr);

    restore (processor, bytesOf (tree));

    // gain, range and mix fall back to their defaults of 0, 99 and 1. release was left untouched
    // and keeps its non-default 250.
    EXPECT_EQ (get (processor, "gain"), 0.0f);
    EXPECT_NEAR (get (processor, "range"), 99.0f, 1.0e-3f);
    EXPECT_EQ (get (processor, "mix"), 1.0f);
    EXPECT_NEAR (get (processor, "release"), 250.0f, 1.0e-3f);
}

TEST_F (StateTest, PropertiesThatAreNotNumbersAreDroppedWhereverTheStateReadsThem)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    auto tree = juce::ValueTree::readFromData (saved (processor).getData(), saved (processor).getSize());

    // An "id" that is no number names no parameter: "attack" takes its default, as for a tree
    // without a child for it. Other properties of any child go the same way.
    for (auto child : tree)
    {
        if (child.getProperty ("id") == "attack")
        {
            // The value 300 would be a usable attack value. Since attack ends at 0, the child with
            // the NaN id must have matched no parameter.
            child.setProperty ("id", nan, nullptr);
            child.setProperty ("value", 300.0, nullptr);
        }

        // Every child, including the PARAM nodes, gets an extra NaN property named "note".
        child.setProperty ("note", -nan, nullptr);
    }

    // A child of any type whose only property is a NaN id.
    juce::ValueTree stray ("Anything");
    stray.setProperty ("id", nan, nullptr);
    tree.appendChild (stray, nullptr);

    restore (processor, bytesOf (tree));

    EXPECT_EQ (get (processor, "attack"), 0.0f);
    EXPECT_NEAR (get (processor, "gain"), -6.0f, 1.0e-3f);

    // After the restore no direct child of the state may keep a NaN double property, so such
    // properties are removed and not merely ignored.
    for (const auto& child : processor.apvts.copyState())
        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto& property = child.getProperty (child.getPropertyName (i));
            EXPECT_FALSE (property.isDouble() && std::isnan ((double) property)) << child.getPropertyName (i).toString();
        }
}

TEST_F (StateTest, AStoredValueWrittenAsTextReadsAsItsLeadingNumber)
{
    // Each case stores a text value in place of the number, together with the plain value it must
    // restore to.
    struct Case { const char* id; const char* text; float expected; };

    const Case cases[] = {
        { "gain",           "-20 dB",                -20.0f },  // the unit is ignored
        { "range",          "4444444444e4444444444", 100.0f },  // an exponent past any int: the top of the range
        { "attack",         "nan",                   0.0f },    // no number: the default
        { "release",        "-4e-4444444444",        0.0f },
        { "crossover-low",  "inf",                   20000.0f },
        { "mix",            "0.5",                   0.5f },
    };

    // copyState returns a copy, so editing it leaves the live state alone until the restore.
    auto tree = processor.apvts.copyState();

    for (const auto& c : cases)
        for (auto child : tree)
            if (child.getProperty ("id") == c.id)
                child.setProperty ("value", c.text, nullptr);

    restore (processor, bytesOf (tree));

    for (const auto& c : cases)
        EXPECT_NEAR (get (processor, c.id), c.expected, 1.0e-3f) << c.id << " from \"" << c.text << "\"";
}

//==============================================================================
// A host may write any normalised value to a switch (0.3, say) and the switch keeps it, reading
// it as off. After a restore every switch must report exactly the state's 0 or 1, also where
// the value-tree state sees nothing to change because the stored value reads the same.
struct SwitchRestore
{
    // Normalised values: the switch's value when the state is saved, its value just before the
    // restore, and the exact 0 or 1 it must hold afterwards.
    float whenSaved, beforeRestore, expected;
};

class SwitchRestoreTest : public ::testing::TestWithParam<SwitchRestore> {};

TEST_P (SwitchRestoreTest, EverySwitchReportsExactlyTheStoredValue)
{
    const auto c = GetParam();
    FerrinAudioProcessor processor;

    for (const auto* id : { "hardknee", "multiband", "crossover-lock", "dc-offset-pre", "dc-offset-post" })
    {
        SCOPED_TRACE (id);
        // Each of the five switches is run in turn on the same processor, with values carried over
        // from the previous one.
        auto& toggle = *processor.apvts.getParameter (id);

        toggle.setValueNotifyingHost (c.whenSaved);
        const auto block = saved (processor);
        // The recorder is created only after this, so it sees only what the restore itself tells
        // the host.
        toggle.setValueNotifyingHost (c.beforeRestore);

        HostNotificationRecorder host (processor);
        restore (processor, block);

        EXPECT_EQ (toggle.getValue(), c.expected);
        // Both the parameter's own value and the raw atomic value read by the audio side must hold
        // the exact 0 or 1.
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), c.expected);

        // The host reads back what it was last told.
        const auto told = host.changesOf (toggle);

        // The host only has to be told when the restore moves the switch. In the 0, 0, 0 case
        // nothing changes.
        if (c.beforeRestore != c.expected)
        {
            ASSERT_FALSE (told.empty());
            EXPECT_EQ (told.back(), c.expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (State, SwitchRestoreTest,
                          ::testing::Values (SwitchRestore { 0.3f, 0.1f, 0.0f },   // reads the same: untouched by the state
                                             SwitchRestore { 0.3f, 0.8f, 0.0f },
                                             SwitchRestore { 0.94f, 0.59f, 1.0f },
                                             SwitchRestore { 0.62f, 0.96f, 1.0f },
                                             SwitchRestore { 1.0f, 0.0f, 1.0f },
                                             SwitchRestore { 0.0f, 0.0f, 0.0f }));

TEST_F (StateTest, AStoredSwitchValueBetweenZeroAndOneRestoresAsExactlyOnOrOff)
{
    auto tree = processor.apvts.copyState();

    for (auto child : tree)
    {
        if (child.getProperty ("id") == "multiband")
            child.setProperty ("value", 0.7, nullptr);
        else if (child.getProperty ("id") == "hardknee")
            child.setProperty ("value", 0.2, nullptr);
    }

    restore (processor, bytesOf (tree));

    EXPECT_EQ (processor.apvts.getParameter ("multiband")->getValue(), 1.0f);
    EXPECT_EQ (processor.apvts.getParameter ("hardknee")->getValue(), 0.0f);
}

TEST_F (StateTest, EmptyOrNegativeSizedDataChangesNothing)
{
    const char byte = 'P';
    // Null data with a nonzero size must be refused without the pointer being read.
    expectRefused (nullptr, 0, "null");
    expectRefused (nullptr, 100, "null with a size");
    expectRefused (&byte, 0, "zero bytes");
    expectRefused (&byte, -5, "negative size");
    // Four zero bytes are a length the reader accepts as input but not a tree it may use.
    expectRefused (juce::MemoryBlock ("\0\0\0\0", 4), "zeros");
}

TEST_F (StateTest, EveryTruncationOfAValidStateChangesNothing)
{
    FerrinAudioProcessor other;
    set (other, "attack", 99.0f);
    const auto full = saved (other);

    // Every proper prefix, from one byte up to one short of the whole, must be refused.
    for (size_t length = 1; length < full.getSize(); ++length)
        expectRefused (full.getData(), (int) length, "first " + juce::String ((int) length) + " bytes");

    // The full block does apply, which shows that the prefixes were refused for being cut short.
    restore (processor, full);
    EXPECT_NEAR (get (processor, "attack"), 99.0f, 1.0e-3f);
}

TEST_F (StateTest, RandomBytesChangeNothing)
{
    // The fixed seed makes the 2000 rounds of random blobs the same on every run.
    std::mt19937 random (1234);
    std::uniform_int_distribution<int> byte (0, 255);
    std::uniform_int_distribution<int> length (1, 300);

    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock block ((size_t) length (random));

        for (size_t i = 0; i < block.getSize(); ++i)
            block[(int) i] = (char) byte (random);

        // Each round restores into the same processor, so one accepted random tree stays in place
        // for the rounds after it.
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Random bytes that happen to form a tree may swap in a foreign tree, but without PARAM
    // children no value can change.
    EXPECT_EQ (allPlainValues (processor), before);
}

TEST_F (StateTest, ForgedCountsAndLengthsChangeNothing)
{
    // Each forgery writes bytes by hand in the layout the framework uses. A type name comes first,
    // then a compressed property count. Each property has a name, a compressed byte length, a type
    // tag byte and its payload. A compressed child count closes the tree.
    struct Forgery { const char* what; std::function<void (juce::MemoryOutputStream&)> write; };

    const Forgery forgeries[] = {
        { "child count far beyond the data", [] (auto& out) {
              // A child count of 0x7fffffff with no children after it: a reader that reserved
              // space for the count up front would try to allocate billions of entries.
              out.writeString ("Parameters"); out.writeCompressedInt (0); out.writeCompressedInt (0x7fffffff); } },
        { "negative child count", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (0); out.writeCompressedInt (-1); } },
        { "property count far beyond the data", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (1000000); } },
        { "negative property count", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (-3); out.writeCompressedInt (0); } },
        { "binary length far beyond the data", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (1);
              out.writeString ("blob"); out.writeCompressedInt (0x7ffffff0); out.writeByte (8);
              out.writeCompressedInt (0); } },
        { "string length beyond the data", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (1);
              out.writeString ("name"); out.writeCompressedInt (50); out.writeByte (5); out.writeString ("short");
              out.writeCompressedInt (0); } },
        { "array count far beyond the data", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (1);
              out.writeString ("list"); out.writeCompressedInt (6); out.writeByte (7); out.writeCompressedInt (0x7fffffff);
              out.writeCompressedInt (0); } },
        { "int with the size of a double", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (1);
              // The declared length of 9 is one tag byte plus eight payload bytes, which does not
              // match an int.
              out.writeString ("n"); out.writeCompressedInt (9); out.writeByte (1); out.writeInt64 (0);
              out.writeCompressedInt (0); } },
        { "compressed int of five bytes", [] (auto& out) {
              out.writeString ("Parameters"); out.writeByte (5); out.writeInt (1); out.writeByte (0); } },
        { "unnamed property", [] (auto& out) {
              out.writeString ("Parameters"); out.writeCompressedInt (1);
              // The property's name is empty, followed by a zero length.
              out.writeString (""); out.writeCompressedInt (0); out.writeCompressedInt (0); } },
        { "child announced but empty", [] (auto& out) {
              // Two children are announced, and the second has an empty type name.
              out.writeString ("Parameters"); out.writeCompressedInt (0); out.writeCompressedInt (2);
              out.writeString ("PARAM"); out.writeCompressedInt (0); out.writeCompressedInt (0);
              out.writeString (""); out.writeCompressedInt (0); out.writeCompressedInt (0); } },
        { "type without terminator", [] (auto& out) { out.write ("Parameters", 10); } },
    };

    for (const auto& forgery : forgeries)
    {
        juce::MemoryBlock block;
        {
            // The inner scope destroys the stream before the block is read, so all written bytes
            // are in it.
            juce::MemoryOutputStream out (block, false);
            forgery.write (out);
        }

        // The blob must be refused both by StateBlobReader alone and by the processor, which must
        // keep its values and its "Parameters" tree.
        EXPECT_FALSE (StateBlobReader::read (block.getData(), block.getSize()).isValid()) << forgery.what;
        expectRefused (block, forgery.what);
    }
}

TEST_F (StateTest, DeepNestingChangesNothingAndDoesNotExhaustTheStack)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);

        // Each level is a tree "T" with no properties and one child, so the nesting goes 200000
        // levels deep before the last tree closes it with zero children. A reader that recursed
        // once per level would need 200001 frames.
        for (int depth = 0; depth < 200000; ++depth)
        {
            out.writeString ("T");
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
        }

        out.writeString ("T");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
    }

    expectRefused (block, "trees nested 200000 deep");

    juce::MemoryBlock arrays;
    {
        juce::MemoryOutputStream out (arrays, false);
        out.writeString ("T");
        out.writeCompressedInt (1);
        out.writeString ("a");

        // Each level is an array value that holds one further array, 200000 deep inside the single
        // property "a".
        for (int depth = 0; depth < 200000; ++depth)
        {
            out.writeCompressedInt (3);
            out.writeByte (7);
            out.writeCompressedInt (1);
        }

        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
    }

    expectRefused (arrays, "arrays nested 200000 deep");
}

TEST (StateBlobReader, ReadsEveryKindOfValueAsTheFrameworkWroteIt)
{
    const auto tree = everyKindOfTree();
    const auto block = bytesOf (tree);

    // holdsCompleteTree must accept every kind of value in the tree before read is compared.
    ASSERT_TRUE (StateBlobReader::holdsCompleteTree (block.getData(), block.getSize()));
    const auto read = StateBlobReader::read (block.getData(), block.getSize());
    // The tree read back must equal the original in types, properties, arrays and children. On
    // failure its XML is printed.
    EXPECT_TRUE (read.isEquivalentTo (tree)) << read.toXmlString();
}

TEST (StateBlobReader, RefusesEveryTruncationOfATree)
{
    const auto block = bytesOf (everyKindOfTree());

    // Lengths start at zero, so empty input is included among the truncations that must be
    // refused.
    for (size_t length = 0; length < block.getSize(); ++length)
        EXPECT_FALSE (StateBlobReader::read (block.getData(), length).isValid()) << length << " bytes";
}

TEST (StateBlobReader, AcceptsNestingUpToItsLimit)
{
    juce::ValueTree root ("Level");
    auto leaf = root;

    // The chain holds the root plus maxNestingDepth levels below it. If maxNestingDepth were 3,
    // Level would nest four deep and still be accepted.
    for (int depth = 1; depth <= StateBlobReader::maxNestingDepth; ++depth)
    {
        juce::ValueTree child ("Level");
        leaf.appendChild (child, nullptr);
        leaf = child;
    }

    const auto atLimit = bytesOf (root);
    EXPECT_TRUE (StateBlobReader::read (atLimit.getData(), atLimit.getSize()).isEquivalentTo (root));

    // One level more than the limit, and the whole tree must be refused.
    leaf.appendChild (juce::ValueTree ("Level"), nullptr);
    const auto beyond = bytesOf (root);
    EXPECT_FALSE (StateBlobReader::read (beyond.getData(), beyond.getSize()).isValid());
}

TEST (StateBlobReader, RefusesTextThatIsNotWellFormedUtf8)
{
    // Such text would be decoded into a different string and not survive the next save.
    struct Case { const char* what; std::string bytes; bool accepted; };

    const Case cases[] = {
        { "plain ASCII",             "Tree",                  true },
        { "two-byte sequence",       "Tr\xc3\xa9" "e",        true },
        { "four-byte sequence",      "T\xf0\x9f\x8e\x9b",     true },
        { "stray continuation byte", "T\x80",                 false },
        { "overlong slash",          "T\xc0\xaf",             false },
        { "surrogate",               "T\xed\xa0\x80",         false },
        { "beyond U+10FFFF",         "T\xf4\x90\x80\x80",     false },
        { "five-byte lead",          "T\xf9\x80\x80\x80\x80", false },
        { "cut-off sequence",        "T\xe2\x82",             false },
    };

    for (const auto& c : cases)
    {
        // Puts the bytes in the tree's type name, followed by its terminator and zero counts of
        // properties and children.
        auto withType = [&] (juce::MemoryOutputStream& out)
        {
            out.write (c.bytes.data(), c.bytes.size());
            out.writeByte (0);
            out.writeCompressedInt (0);
            out.writeCompressedInt (0);
        };

        // Puts the same bytes in a string property. The declared length adds 2, one for the tag
        // byte and one for the terminating zero.
        auto withStringValue = [&] (juce::MemoryOutputStream& out)
        {
            out.writeString ("Tree");
            out.writeCompressedInt (1);
            out.writeString ("text");
            out.writeCompressedInt ((int) c.bytes.size() + 2);
            out.writeByte (5);
            out.write (c.bytes.data(), c.bytes.size());
            out.writeByte (0);
            out.writeCompressedInt (0);
        };

        for (const auto& write : { std::function<void (juce::MemoryOutputStream&)> (withType), std::function<void (juce::MemoryOutputStream&)> (withStringValue) })
        {
            juce::MemoryOutputStream out;
            write (out);
            // Acceptance must be the same wherever the text sits, as a type name or as a value.
            EXPECT_EQ (StateBlobReader::holdsCompleteTree (out.getData(), out.getDataSize()), c.accepted) << c.what;
        }
    }
}

//==============================================================================
// Restores with the crossover lock involved. The value-tree state sets the restored values one
// at a time, in the order of the tree's children (alphabetical in a saved tree: "crossover-high",
// "crossover-lock", "crossover-low"); the lock must not move a crossover on the way.
namespace
{
/** Crossover pairs in hertz: close together, far apart, at the ends of the range, reversed. */
struct CrossoverPair
{
    const char* name;
    // Plain crossover frequencies in hertz. In the LowAboveHigh pair, low is the higher of the
    // two.
    float low, high;
};

// Lets GoogleTest print a pair by its name in test output.
void PrintTo (const CrossoverPair& c, std::ostream* os) { *os << c.name; }

const CrossoverPair crossoverPairs[] = {
    { "Bass",          300.0f,   650.0f },
    { "Mids",          1300.0f,  3200.0f },
    { "FarApart",      40.0f,    12000.0f },
    { "CloseTogether", 1000.0f,  1010.0f },
    { "AtTheBottom",   10.0f,    12.0f },
    { "AtTheTop",      19000.0f, 20000.0f },
    { "WholeRange",    10.0f,    20000.0f },
    { "LowAboveHigh",  5000.0f,  400.0f },
};

/** Both crossovers placed with the lock off, then the lock switched as asked. */
void placeCrossovers (FerrinAudioProcessor& processor, float low, float high, bool locked)
{
    // The lock goes off first so that placing one crossover cannot drag the other. Switching it
    // back on afterwards takes the spacing of the placed pair.
    set (processor, "crossover-lock", 0.0f);
    set (processor, "crossover-low", low);
    set (processor, "crossover-high", high);
    set (processor, "crossover-lock", locked ? 1.0f : 0.0f);
}

/** Every parameter away from its default, the crossovers at the pair, the lock as asked. */
std::unique_ptr<FerrinAudioProcessor> savedProcessor (const CrossoverPair& pair, bool locked)
{
    auto processor = std::make_unique<FerrinAudioProcessor>();
    // setAll already sets both crossovers and the lock. placeCrossovers then replaces those three
    // with the pair and the requested lock.
    setAll (*processor, nonDefaultValues);
    placeCrossovers (*processor, pair.low, pair.high, locked);
    return processor;
}

// Where a restore lands: a new processor on every cycle, or one running processor moved beforehand
// with the lock on or off.
enum class Target { fresh, runningLocked, runningUnlocked };

class LockedRoundTripTest : public ::testing::TestWithParam<CrossoverPair> {};
} // namespace

TEST_P (LockedRoundTripTest, EveryValueComesBackExactlyCycleAfterCycle)
{
    const auto& pair = GetParam();

    for (const auto savedLocked : { true, false })
    {
        auto source = savedProcessor (pair, savedLocked);
        const auto expected = allPlainValues (*source);
        const auto original = saved (*source);

        for (const auto& [target, into] : { std::pair (Target::fresh, "into fresh processors"),
                                            std::pair (Target::runningLocked, "into a running one, locked"),
                                            std::pair (Target::runningUnlocked, "into a running one, unlocked") })
        {
            // running persists across all four cycles of one target. For Target::fresh it is
            // created but never restored into.
            FerrinAudioProcessor running;
            auto block = original;

            for (int cycle = 1; cycle <= 4; ++cycle)
            {
                SCOPED_TRACE (std::string (savedLocked ? "saved locked, " : "saved unlocked, ") + into
                              + ", cycle " + std::to_string (cycle));
                std::unique_ptr<FerrinAudioProcessor> fresh;

                if (target == Target::fresh)
                    fresh = std::make_unique<FerrinAudioProcessor>();
                else // moved on since the last restore, with the lock engaged at another spacing or off
                    placeCrossovers (running, 700.0f, 900.0f, target == Target::runningLocked);

                auto& processor = fresh != nullptr ? *fresh : running;
                restore (processor, block);

                // Exact equality: no restored value may be nudged by the lock, not even by
                // rounding.
                EXPECT_EQ (allPlainValues (processor), expected);
                EXPECT_EQ (get (processor, "crossover-lock"), savedLocked ? 1.0f : 0.0f);

                // Saved again, the state is the one saved first, byte for byte: nothing drifts.
                block = saved (processor);
                // Each cycle restores the previous cycle's save, so any drift would build up and
                // break this byte comparison.
                EXPECT_TRUE (block == original);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (State, LockedRoundTripTest, ::testing::ValuesIn (crossoverPairs), CaseName());

TEST (StateWithTheCrossoverLock, TheOrderOfTheTreesChildrenMakesNoDifference)
{
    const char* const ids[] = { "crossover-high", "crossover-lock", "crossover-low" };
    // The order array starts sorted, so next_permutation walks all six orders of the three
    // children.
    int order[] = { 0, 1, 2 };

    for (const auto savedLocked : { true, false })
    {
        auto source = savedProcessor (crossoverPairs[0], savedLocked);
        const auto expected = allPlainValues (*source);
        const auto original = saved (*source);

        do
        {
            SCOPED_TRACE (juce::String (ids[order[0]]) + ", " + ids[order[1]] + ", " + ids[order[2]]
                          + (savedLocked ? ", saved locked" : ", saved unlocked"));

            // The three children moved to the front in this order, the rest after them.
            auto tree = juce::ValueTree::readFromData (original.getData(), original.getSize());

            // Moving the children to the front in reverse order leaves order[0] first. With order
            // {1, 0, 2}, low is moved first, then high, then lock, giving lock, high, low.
            for (int i = 2; i >= 0; --i)
            {
                auto child = tree.getChildWithProperty ("id", ids[order[i]]);
                ASSERT_TRUE (child.isValid());
                tree.moveChild (tree.indexOf (child), 0, nullptr);
            }

            for (const auto lockedBefore : { true, false })
            {
                FerrinAudioProcessor processor;
                // Before the restore the processor has a different spacing, with the lock on or
                // off.
                placeCrossovers (processor, 700.0f, 900.0f, lockedBefore);
                restore (processor, bytesOf (tree));
                EXPECT_EQ (allPlainValues (processor), expected) << (lockedBefore ? "locked before" : "unlocked before");
            }
        }
        while (std::next_permutation (std::begin (order), std::end (order)));
    }
}

namespace
{
struct MoveAfterRestore
{
    const char* name;
    // Whether the saved state had the lock on, and whether the target processor had it on before
    // the restore.
    bool savedLocked, lockedBefore;
};

void PrintTo (const MoveAfterRestore& c, std::ostream* os) { *os << c.name; }

class MoveAfterRestoreTest : public ::testing::TestWithParam<MoveAfterRestore> {};
} // namespace

TEST_P (MoveAfterRestoreTest, TheLockFollowsLaterChangesWithTheRestoredSpacing)
{
    const auto& c = GetParam();
    auto source = savedProcessor (crossoverPairs[0], c.savedLocked);
    const auto block = saved (*source);
    const auto savedLow = source->apvts.getParameter ("crossover-low")->getValue();
    const auto savedHigh = source->apvts.getParameter ("crossover-high")->getValue();
    // The spacing is in normalised units, which is how the lock keeps the crossovers apart in the
    // checks below.
    const auto spacing = savedHigh - savedLow;

    FerrinAudioProcessor processor;
    placeCrossovers (processor, 700.0f, 900.0f, c.lockedBefore);
    restore (processor, block);

    auto& low = *processor.apvts.getParameter ("crossover-low");
    auto& high = *processor.apvts.getParameter ("crossover-high");
    const auto restoredLow = low.getValue();
    const auto restoredHigh = high.getValue();
    // The restore must not move either crossover, whichever lock state the target had before.
    EXPECT_EQ (restoredLow, savedLow);
    EXPECT_EQ (restoredHigh, savedHigh);

    // A host sets single parameters after the restore: each move of one crossover moves the
    // other by the restored spacing while the restored lock is on, and not at all otherwise.
    HostNotificationRecorder host (processor);
    low.setValueNotifyingHost (restoredLow + 0.05f);
    // When locked, high follows low at the restored spacing. The 700 and 900 Hz spacing from
    // before the restore must play no part.
    EXPECT_NEAR (high.getValue(), c.savedLocked ? restoredLow + 0.05f + spacing : restoredHigh, 1.0e-6f);

    const auto lowBefore = low.getValue();
    high.setValueNotifyingHost (0.4f);
    // Setting high pulls low down to 0.4 minus the spacing when locked, and leaves low where it
    // was when unlocked.
    EXPECT_NEAR (low.getValue(), c.savedLocked ? 0.4f - spacing : lowBefore, 1.0e-6f);

    high.beginChangeGesture();
    high.endChangeGesture();
    // A gesture on high must show up on low only while the restored lock is on: one count for each
    // flag value when locked, none when unlocked.
    EXPECT_EQ (host.countGestures (low, true), c.savedLocked ? 1 : 0);
    EXPECT_EQ (host.countGestures (low, false), c.savedLocked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (State, MoveAfterRestoreTest,
                          ::testing::Values (MoveAfterRestore { "LockedOverLocked", true, true },
                                             MoveAfterRestore { "LockedOverUnlocked", true, false },
                                             MoveAfterRestore { "UnlockedOverLocked", false, true },
                                             MoveAfterRestore { "UnlockedOverUnlocked", false, false }),
                          CaseName());

// The value-tree state skips a stored value that equals the one it last heard of. Another thread
// may have set the parameter just before, its report still on the way (here: set without one):
// the restore sets the stored value all the same, and the lock takes the stored spacing.
TEST (StateWithTheCrossoverLock, AStoredValueIsSetWhereTheValueTreeStateSeesNoChange)
{
    auto source = savedProcessor (crossoverPairs[0], true);
    const auto block = saved (*source);
    const auto savedLow = source->apvts.getParameter ("crossover-low")->getValue();
    const auto savedHigh = source->apvts.getParameter ("crossover-high")->getValue();

    FerrinAudioProcessor processor;
    restore (processor, block);

    auto& low = *processor.apvts.getParameter ("crossover-low");
    auto& high = *processor.apvts.getParameter ("crossover-high");
    // setValue bypasses the host notification, so the value-tree state still holds savedLow as the
    // last value it heard of.
    low.setValue (0.9f);
    restore (processor, block);

    // The second restore must set both crossovers to the saved values even though the value-tree
    // state saw nothing to change.
    EXPECT_EQ (low.getValue(), savedLow);
    EXPECT_EQ (high.getValue(), savedHigh);
    // Saving again gives back the restored block byte for byte, so the value 0.9 left no trace.
    EXPECT_TRUE (saved (processor) == block);

    low.setValueNotifyingHost (savedLow + 0.05f);
    // The lock took the stored spacing: moving low by 0.05 moves high by the same 0.05.
    EXPECT_NEAR (high.getValue(), savedHigh + 0.05f, 1.0e-6f);
}
