// Damaged and forged component states, handed to the built bundle through the VST3 interface as
// a host hands over what it finds in a project file.
//
// The framework's VST3 wrapper saves a component state as
//
//     [the plug-in's bytes] [8 zero bytes] [private tree] [its size: int64, little-endian] "JUCEPrivateData"
//
// where the private tree (the wrapper's bypass) is in the framework's binary value-tree form.
// The wrapper reads the size and the tree back from data the host got from a file: a size that
// does not fit in the data, or a forged tree, must leave the plug-in as it was.

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/common/memorystream.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/HostedBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

constexpr char privateDataMagic[] = "JUCEPrivateData";
constexpr size_t magicSize = sizeof (privateDataMagic) - 1;
constexpr size_t sizeFieldSize = 8;
constexpr size_t trailerSize = sizeFieldSize + magicSize;

void appendLittleEndian64 (Bytes& bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((uint8_t) (value >> (8 * i)));
}

uint64_t readLittleEndian64 (const uint8_t* bytes)
{
    uint64_t value = 0;

    for (int i = 0; i < 8; ++i)
        value |= (uint64_t) bytes[i] << (8 * i);

    return value;
}

std::string describe (const Bytes& bytes)
{
    return std::to_string (bytes.size()) + " bytes";
}

/** A component state split into the parts the wrapper writes. */
struct ComponentState
{
    Bytes pluginPart;
    Bytes privateTree;

    /** The parts joined the way the wrapper joins them, with the given value in the size field. */
    Bytes withSizeField (uint64_t sizeField) const
    {
        Bytes bytes (pluginPart);
        bytes.insert (bytes.end(), 8, 0);
        bytes.insert (bytes.end(), privateTree.begin(), privateTree.end());
        appendLittleEndian64 (bytes, sizeField);
        bytes.insert (bytes.end(), privateDataMagic, privateDataMagic + magicSize);
        return bytes;
    }

    /** The parts joined with the true size of the private tree. */
    Bytes joined() const { return withSizeField (privateTree.size()); }

    /** Splits what the wrapper saved; false when it is not laid out as expected. */
    static bool split (const Bytes& saved, ComponentState& result)
    {
        if (saved.size() < 8 + trailerSize
            || std::memcmp (saved.data() + saved.size() - magicSize, privateDataMagic, magicSize) != 0)
            return false;

        const auto treeSize = readLittleEndian64 (saved.data() + saved.size() - trailerSize);

        if (treeSize > saved.size() - trailerSize - 8)
            return false;

        const auto treeStart = saved.size() - trailerSize - (size_t) treeSize;
        const auto pluginSize = treeStart - 8;

        for (size_t i = pluginSize; i < treeStart; ++i)
            if (saved[i] != 0)
                return false;

        result.pluginPart.assign (saved.begin(), saved.begin() + (std::ptrdiff_t) pluginSize);
        result.privateTree.assign (saved.begin() + (std::ptrdiff_t) treeStart, saved.end() - (std::ptrdiff_t) trailerSize);
        return true;
    }
};

/** The framework's compressed int: a byte count (top bit: negative), then the magnitude's bytes. */
Bytes compressedInt (int32_t value)
{
    auto magnitude = (uint32_t) (value < 0 ? -(int64_t) value : value);
    Bytes bytes { 0 };

    while (magnitude != 0)
    {
        bytes.push_back ((uint8_t) magnitude);
        magnitude >>= 8;
        ++bytes[0];
    }

    if (value < 0)
        bytes[0] |= 0x80;

    return bytes;
}

/** A private tree as the wrapper writes it: its type, the one Bypass property, no children,
    with both counts chosen by the caller. */
Bytes privateTree (bool bypassed, int32_t numProperties, int32_t numChildren)
{
    Bytes bytes (privateDataMagic, privateDataMagic + magicSize + 1);
    const auto properties = compressedInt (numProperties);
    bytes.insert (bytes.end(), properties.begin(), properties.end());

    const char name[] = "Bypass";
    bytes.insert (bytes.end(), name, name + sizeof (name));
    bytes.push_back (1);                       // compressed int: one byte follows
    bytes.push_back (1);                       // the var takes one byte:
    bytes.push_back (bypassed ? 2 : 3);        // its type marker, true or false

    const auto children = compressedInt (numChildren);
    bytes.insert (bytes.end(), children.begin(), children.end());
    return bytes;
}

/** A read-only stream over exactly the given bytes that tells its size, as hosts' memory streams
    do: the wrapper then copies the state into a block of that size, and any read beyond the
    state is a read beyond that block. (The SDK's MemoryStream does not tell its size, and the
    wrapper collects its bytes into a growing buffer instead.) Lives on the stack. */
class SizedStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    explicit SizedStream (Bytes contents) : bytes (std::move (contents)) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using namespace Steinberg;

        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
            *object = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }

        addRef();
        return kResultOk;
    }

    Steinberg::uint32 PLUGIN_API addRef() override  { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto count = numBytes <= 0 ? 0 : std::min ((size_t) numBytes, bytes.size() - position);

        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) count;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;

        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 offset, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (Steinberg::int64) position : (Steinberg::int64) bytes.size();
        const auto target = base + offset;

        if (target < 0 || target > (Steinberg::int64) bytes.size())
            return Steinberg::kInvalidArgument;

        position = (size_t) target;

        if (result != nullptr)
            *result = target;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* result) override
    {
        if (result == nullptr)
            return Steinberg::kInvalidArgument;

        *result = (Steinberg::int64) position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) bytes.size();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kNotImplemented; }

private:
    Bytes bytes;
    size_t position = 0;
    Steinberg::uint32 references = 1;
};

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}

class CraftedComponentState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (HostedBundle::location().isDirectory()) << HostedBundle::location().getFullPathName();

        hosted.describe();
        ASSERT_EQ (hosted.descriptions.size(), 1);

        instance = load();
        ASSERT_NE (instance, nullptr);
        component = componentOf (*instance);
        ASSERT_NE (component, nullptr);

        // Away from the defaults, bypassed: a restore that resets anything shows.
        setText (0, "12.5 ms");
        setText (2, "-24");
        setText (3, "48");
        instance->getParameters()[5]->setValueNotifyingHost (1.0f);
        setText (12, "25%");
        ASSERT_NE (instance->getBypassParameter(), nullptr);
        instance->getBypassParameter()->setValueNotifyingHost (1.0f);

        // The host hands its edits to the plug-in on a timer; saving hands them over at once.
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);

        saved = stateOf (*component);
        ASSERT_TRUE (ComponentState::split (saved, parts)) << describe (saved);
        ASSERT_FALSE (parts.pluginPart.empty());
        ASSERT_EQ (parts.privateTree, privateTree (true, 1, 0));
        ASSERT_EQ (parts.joined(), saved);

        values = hostValues (*instance);
        ASSERT_EQ (values.back(), 1.0f);
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto loaded = hosted.load (error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return loaded;
    }

    void setText (int index, const char* text)
    {
        auto* p = instance->getParameters()[index];
        p->setValueNotifyingHost (p->getValueForText (text));
    }

    static Bytes stateOf (Steinberg::Vst::IComponent& plugin)
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ (plugin.getState (&stream), Steinberg::kResultOk);
        const auto* data = reinterpret_cast<const uint8_t*> (stream.getData());
        return Bytes (data, data + stream.getSize());
    }

    /** IComponent::setState with the bytes, twice: in a stream that tells its size, and in the
        SDK's memory stream, which does not (the wrapper reads each kind its own way). */
    static void setState (Steinberg::Vst::IComponent& plugin, const Bytes& bytes)
    {
        SizedStream sized (bytes);
        plugin.setState (&sized);

        Bytes copy (bytes);
        Steinberg::MemoryStream unsized (copy.data(), (Steinberg::TSize) copy.size());
        plugin.setState (&unsized);
    }

    /** The bytes as a host restores them from its project: IComponent::setState, then the edit
        controller follows the component and the host reads the parameters back. */
    static void restoreAsHost (juce::AudioPluginInstance& plugin, const Bytes& bytes)
    {
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());

        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (xml, hostState);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    /** Every parameter's normalised value as the host sees it, the bypass last. */
    static std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> result;

        for (auto* p : plugin.getParameters())
            result.push_back (p->getValue());

        return result;
    }

    /** The bytes leave the plug-in exactly as it was, directly and through a host's restore. */
    void expectHarmless (const Bytes& bytes, const std::string& what)
    {
        SCOPED_TRACE (what + ", " + describe (bytes));

        // from the saved state, whatever the case before did
        restoreAsHost (*instance, saved);
        ASSERT_EQ (stateOf (*component), saved);

        setState (*component, bytes);
        EXPECT_EQ (stateOf (*component), saved);

        restoreAsHost (*instance, bytes);
        EXPECT_EQ (hostValues (*instance), values);
        EXPECT_EQ (stateOf (*component), saved);
    }

    HostedBundle hosted;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Steinberg::Vst::IComponent* component = nullptr;

    Bytes saved;
    ComponentState parts;
    std::vector<float> values;
};
} // namespace

TEST_F (CraftedComponentState, SizeFieldsThatDoNotFitTheDataAreIgnored)
{
    // The size counts the private tree only: before it come the 8 zero bytes and the plug-in's
    // bytes, after it the trailer. "The data" in front of the trailer is everything before it.
    const uint64_t dataBeforeTrailer = saved.size() - trailerSize;

    struct Case { const char* what; uint64_t sizeField; };

    const Case cases[] = {
        { "larger than the data",            dataBeforeTrailer + 1 },
        { "far larger than the data",        dataBeforeTrailer + 4096 },
        { "equal to the data",               dataBeforeTrailer },
        { "one byte short of the data",      dataBeforeTrailer - 1 },
        { "the data less the zero bytes",    dataBeforeTrailer - 8 },
        { "largest 64-bit value",            std::numeric_limits<uint64_t>::max() },
        { "largest 64-bit value less one",   std::numeric_limits<uint64_t>::max() - 1 },
        { "minus the trailer",               (uint64_t) 0 - trailerSize },
        { "top bit only",                    (uint64_t) 1 << 63 },
        { "largest 32-bit int, plus one",    (uint64_t) std::numeric_limits<int32_t>::max() + 1 },
        { "largest 32-bit unsigned",         std::numeric_limits<uint32_t>::max() },
    };

    for (const auto& c : cases)
        expectHarmless (parts.withSizeField (c.sizeField), c.what);
}

TEST_F (CraftedComponentState, EverySizeFieldAroundTheDataIsHarmless)
{
    // Every value from zero to beyond the end. A size that fits but is not the private tree's
    // points the wrapper at other bytes, where no private tree starts (some of them are the
    // plug-in's own well-formed subtrees), and gives the plug-in its bytes cut short or with
    // trailing bytes.
    const uint64_t dataBeforeTrailer = saved.size() - trailerSize;

    for (uint64_t sizeField = 0; sizeField <= dataBeforeTrailer + 16; ++sizeField)
    {
        SCOPED_TRACE ("size field " + std::to_string (sizeField));
        setState (*component, parts.withSizeField (sizeField));
        ASSERT_EQ (stateOf (*component), saved);
    }

    restoreAsHost (*instance, saved);
    EXPECT_EQ (hostValues (*instance), values);
}

TEST_F (CraftedComponentState, ForgedPrivateTreesAreSkipped)
{
    struct Case { const char* what; Bytes tree; };

    const Case cases[] = {
        { "child count at the 32-bit maximum",     privateTree (false, 1, std::numeric_limits<int32_t>::max()) },
        { "child count of a million",              privateTree (false, 1, 1000000) },
        { "negative child count",                  privateTree (false, 1, -1) },
        { "lowest child count",                    privateTree (false, 1, std::numeric_limits<int32_t>::min() + 1) },
        { "property count at the 32-bit maximum",  privateTree (false, std::numeric_limits<int32_t>::max(), 0) },
        { "negative property count",               privateTree (false, -5, 0) },
    };

    for (const auto& c : cases)
    {
        auto forged = parts;
        forged.privateTree = c.tree;
        expectHarmless (forged.joined(), c.what);
    }
}

TEST_F (CraftedComponentState, TruncatedPrivateTreesAreSkipped)
{
    // A bypass turned off, cut short anywhere: never half read.
    const auto whole = privateTree (false, 1, 0);

    for (size_t length = 0; length < whole.size(); ++length)
    {
        auto truncated = parts;
        truncated.privateTree.assign (whole.begin(), whole.begin() + (std::ptrdiff_t) length);
        expectHarmless (truncated.joined(), "private tree cut to " + std::to_string (length) + " bytes");
    }
}

TEST_F (CraftedComponentState, TrailersWithoutRoomForThePluginAreHarmless)
{
    // Nothing but the trailer, with and without the zero bytes in front of the private data:
    // the size of an empty private tree fits only in the second.
    Bytes trailerOnly;
    appendLittleEndian64 (trailerOnly, 0);
    trailerOnly.insert (trailerOnly.end(), privateDataMagic, privateDataMagic + magicSize);
    expectHarmless (trailerOnly, "the trailer alone");

    Bytes zerosAndTrailer (8, 0);
    zerosAndTrailer.insert (zerosAndTrailer.end(), trailerOnly.begin(), trailerOnly.end());
    expectHarmless (zerosAndTrailer, "zero bytes and the trailer");

    // The trailer after zero bytes too few to hold the private data its size announces. (Not
    // after none: the plug-in then gets the trailer as it is, and its reader, which takes a
    // well-formed tree of any type, finds one in it: the size's first byte and two zero counts.)
    for (size_t length = 1; length < 8 + parts.privateTree.size(); ++length)
    {
        Bytes cut (length, 0);
        appendLittleEndian64 (cut, parts.privateTree.size());
        cut.insert (cut.end(), privateDataMagic, privateDataMagic + magicSize);
        expectHarmless (cut, std::to_string (length) + " zero bytes and the trailer");
    }
}

TEST_F (CraftedComponentState, SavedStatesStillRestoreBypassIncluded)
{
    // Into a fresh instance: defaults, not bypassed.
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    auto* freshComponent = componentOf (*fresh);
    ASSERT_NE (freshComponent, nullptr);
    ASSERT_EQ (fresh->getBypassParameter()->getValue(), 0.0f);
    ASSERT_NE (hostValues (*fresh), values);

    setState (*freshComponent, saved);
    EXPECT_EQ (stateOf (*freshComponent), saved);

    auto another = load();
    ASSERT_NE (another, nullptr);
    restoreAsHost (*another, saved);
    EXPECT_EQ (hostValues (*another), values);
    EXPECT_EQ (another->getBypassParameter()->getValue(), 1.0f);
    EXPECT_EQ (another->getParameters()[2]->getCurrentValueAsText(), "-24.0 dB");
    EXPECT_EQ (another->getParameters()[12]->getCurrentValueAsText(), "25%");

    // A state saved without bypass turns a bypassed instance's bypass off.
    auto unbypassed = parts;
    unbypassed.privateTree = privateTree (false, 1, 0);
    restoreAsHost (*instance, unbypassed.joined());
    EXPECT_EQ (instance->getBypassParameter()->getValue(), 0.0f);
    EXPECT_EQ (instance->getParameters()[2]->getCurrentValueAsText(), "-24.0 dB");

    // A state without the wrapper's trailer, as an older wrapper wrote it: the plug-in's bytes
    // alone restore the parameters and leave the bypass as it is.
    auto older = load();
    ASSERT_NE (older, nullptr);
    restoreAsHost (*older, parts.pluginPart);
    EXPECT_EQ (older->getParameters()[2]->getCurrentValueAsText(), "-24.0 dB");
    EXPECT_EQ (older->getBypassParameter()->getValue(), 0.0f);
}
