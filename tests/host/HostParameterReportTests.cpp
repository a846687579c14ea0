// What the plug-in tells a host about parameter changes that follow from the host's own, driven
// through the SDK's interfaces as a host does it.
//
// While the crossover lock is on, a host that sets one crossover moves the other one too, and
// must hear of that move as of any change the plug-in makes itself: through the edit
// controller's performEdit when the host calls on the plug-in's message thread (on Linux the
// host's thread once a view is attached to the host's run loop), otherwise among the output
// parameter changes of the next block (a change arriving in process(), or one the host makes
// from its own thread before any view ran the plug-in's events). The host's own change is never
// sent back to it, and a restored state is announced as a whole, not parameter by parameter.
// On the audio thread the report allocates nothing and takes no lock: a block in which the lock
// moves the other crossover takes the locks of one in which the host moves both.
//
// The host here keeps what it knows of every parameter (its automation lane's value) from what
// it set and what the plug-in told it, sends the plug-in's edits to the processor in the next
// block and hands the processor's output changes to the edit controller, as hosts do.

#include <juce_audio_processors/juce_audio_processors.h>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/common/memorystream.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/CaseName.h"
#include "tests/support/ForgivingXErrors.h"
#include "tests/support/LockCounter.h"
#include "tests/support/RawVst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// After every framework header: Xlib's macros would clash with their names.
#include "tests/support/XScreen.h"

using namespace Steinberg;

namespace
{
/** The host's end of the edit controller: the values performEdit reported and the restarts
    asked for, in order. The plug-in may call it from its own message thread too. */
class RecordingHandler final : public HostObject<Vst::IComponentHandler>
{
public:
    RecordingHandler() : HostObject (Vst::IComponentHandler_iid) {}

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override   { return kResultOk; }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        const std::scoped_lock lock (mutex);
        edits.emplace_back (id, value);
        return kResultOk;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        const std::scoped_lock lock (mutex);
        restarts.push_back (flags);
        return kResultOk;
    }

    std::vector<std::pair<Vst::ParamID, double>> takeEdits()
    {
        const std::scoped_lock lock (mutex);
        return std::exchange (edits, {});
    }

    std::vector<int32> takeRestarts()
    {
        const std::scoped_lock lock (mutex);
        return std::exchange (restarts, {});
    }

private:
    std::mutex mutex;
    std::vector<std::pair<Vst::ParamID, double>> edits;
    std::vector<int32> restarts;
};

/** One parameter's points in one block, with room for a few made beforehand. */
class ValueQueue final : public HostObject<Vst::IParamValueQueue>
{
public:
    explicit ValueQueue (Vst::ParamID parameter) : HostObject (Vst::IParamValueQueue_iid), id (parameter)
    {
        points.reserve (8);
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override         { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kResultFalse;

        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        points.emplace_back (sampleOffset, value);
        return kResultTrue;
    }

    const Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

/** A block's parameter changes: one queue per parameter, in the order they were added. The
    queues of all the plug-in's parameters are made beforehand, as hosts make them, so that
    adding one on the audio thread allocates nothing. */
class ParameterChanges final : public HostObject<Vst::IParameterChanges>
{
public:
    explicit ParameterChanges (const std::vector<Vst::ParamID>& ids) : HostObject (Vst::IParameterChanges_iid)
    {
        for (const auto id : ids)
            made.push_back (std::make_unique<ValueQueue> (id));

        added.reserve (made.size());
    }

    int32 PLUGIN_API getParameterCount() override { return (int32) added.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) added.size() ? added[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < added.size(); ++i)
        {
            if (added[i]->id == id)
            {
                index = (int32) i;
                return added[i];
            }
        }

        for (auto& queue : made)
        {
            if (queue->id == id)
            {
                index = (int32) added.size();
                added.push_back (queue.get());
                return queue.get();
            }
        }

        return nullptr;
    }

    /** Each parameter's last value in the block, in the order the parameters came. */
    std::vector<std::pair<Vst::ParamID, double>> lastValues() const
    {
        std::vector<std::pair<Vst::ParamID, double>> values;

        for (const auto* queue : added)
            if (! queue->points.empty())
                values.emplace_back (queue->id, queue->points.back().second);

        return values;
    }

private:
    std::vector<std::unique_ptr<ValueQueue>> made;
    std::vector<ValueQueue*> added;
};

/** What a host hands process() for one block: stereo silence, the parameter changes going in,
    room for those coming out. Made on the host's thread. */
struct BlockData
{
    BlockData (const std::vector<Vst::ParamID>& ids, const std::map<Vst::ParamID, double>& changes, int numSamples)
        : inputs (ids), outputs (ids),
          channels { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) },
          pointers { channels[0].data(), channels[1].data() }
    {
        for (const auto& [id, value] : changes)
        {
            int32 queueIndex = 0, pointIndex = 0;

            if (auto* queue = inputs.addParameterData (id, queueIndex))
                queue->addPoint (0, value, pointIndex);
        }

        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = pointers.data();

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &inputs;
        data.outputParameterChanges = &outputs;
    }

    BlockData (const BlockData&) = delete;
    BlockData& operator= (const BlockData&) = delete;

    ParameterChanges inputs, outputs;
    std::array<std::vector<float>, 2> channels;
    std::array<float*, 2> pointers;
    Vst::AudioBusBuffers in, out;
    Vst::ProcessData data;
};

using Reports = std::vector<std::pair<Vst::ParamID, double>>;

/** The last value a list of reports gives one parameter, if any. */
std::optional<double> lastReportOf (const Reports& reports, Vst::ParamID id)
{
    std::optional<double> value;

    for (const auto& [reported, reportedValue] : reports)
        if (reported == id)
            value = reportedValue;

    return value;
}

/** A host of one instance of the built module: blocks of silence at 48 kHz, each processed on
    a thread of its own as on a host's audio thread; with an editor open or not. */
class RawHost : public ::testing::Test
{
protected:
    static constexpr int blockSize = 64;

    /** Loads the module, makes and connects an instance, starts processing and, when asked,
        attaches an editor to a window of this host on the X server. */
    void open (bool withEditor)
    {
        if (withEditor)
        {
            if (! XScreen().isUsable())
                GTEST_SKIP() << "no X display";

            tolerateXErrors();
        }

        module = std::make_unique<RawModule> (TAMSEL_VST3_MODULE);
        ASSERT_NE (module->factory, nullptr) << module->error;

        instance = std::make_unique<RawInstance> (*module->factory);
        ASSERT_TRUE (instance->isComplete());
        ASSERT_EQ (instance->controller->setComponentHandler (&handler), kResultOk);
        ASSERT_EQ (instance->component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)), kResultOk);

        low = parameterTitled ("First crossover");
        high = parameterTitled ("Second crossover");
        lock = parameterTitled ("Crossover lock");
        mix = parameterTitled ("Mix");
        parameterIds = allParameters();

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
        ASSERT_EQ (instance->component->setActive (true), kResultOk);
        processor->setProcessing (true);
        active = true;

        if (withEditor)
        {
            // The view takes the host's run loop from its frame: from then on this thread is the
            // plug-in's message thread.
            ASSERT_TRUE (instance->makeView());
            window.setBounds (40, 40, 540, 380);
            window.addToDesktop (0);
            window.setVisible (true);
            ASSERT_EQ (instance->view->setFrame (&frame), kResultOk);
            ASSERT_EQ (instance->view->attached (reinterpret_cast<void*> (window.getWindowHandle()), kPlatformTypeX11EmbedWindowID), kResultTrue);
            attached = true;
        }
    }

    void TearDown() override
    {
        if (instance != nullptr && instance->view != nullptr)
        {
            if (attached)
                instance->view->removed();

            instance->view->setFrame (nullptr);
            instance->deleteView();
        }

        window.removeFromDesktop();

        if (active)
        {
            processor->setProcessing (false);
            instance->component->setActive (false);
        }

        if (processor != nullptr)
            processor->release();

        instance.reset();
        module.reset();
    }

    Vst::ParamID parameterTitled (const char* title)
    {
        for (int32 index = 0; index < instance->controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};

            if (instance->controller->getParameterInfo (index, info) == kResultOk
                && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
                return info.id;
        }

        ADD_FAILURE() << "no parameter titled " << title;
        return Vst::kNoParamId;
    }

    std::vector<Vst::ParamID> allParameters()
    {
        std::vector<Vst::ParamID> ids;

        for (int32 index = 0; index < instance->controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};

            if (instance->controller->getParameterInfo (index, info) == kResultOk)
                ids.push_back (info.id);
        }

        return ids;
    }

    //==============================================================================
    /** The host sets a parameter: from its own thread through the edit controller, and for
        the processor in the next block. fromAudioThread: in the next block first, as automation
        that the host plays, and for the edit controller after that block. Returns what
        performEdit reported meanwhile. */
    Reports set (Vst::ParamID id, double value, bool fromAudioThread)
    {
        known[id] = value;
        pending[id] = value;

        if (fromAudioThread)
            playedAutomation[id] = value;
        else
            instance->controller->setParamNormalized (id, value);

        return takeEdits();
    }

    struct Block
    {
        Reports outputs;    // the processor's output parameter changes
        Reports editsAfter; // performEdit while the host handed those to the edit controller
    };

    /** One block with the pending changes, on a thread of its own. Then the host hands the
        automation it played to the edit controller, takes the output changes into what it knows
        and hands them to the edit controller too. */
    Block process()
    {
        BlockData blockData (parameterIds, std::exchange (pending, {}), blockSize);
        tresult result = kResultFalse;
        std::thread audioThread ([&] { result = processor->process (blockData.data); });
        audioThread.join();
        EXPECT_EQ (result, kResultTrue);

        for (const auto& [id, value] : std::exchange (playedAutomation, {}))
            instance->controller->setParamNormalized (id, value);

        Block block;
        block.outputs = blockData.outputs.lastValues();

        for (const auto& [id, value] : block.outputs)
        {
            known[id] = value;
            instance->controller->setParamNormalized (id, value);
        }

        block.editsAfter = takeEdits();
        return block;
    }

    /** Blocks until one passes in which the plug-in tells the host nothing; how many it took
        (at most the given number, more meaning it never fell quiet). */
    int processUntilQuiet (int maxBlocks)
    {
        for (int count = 1; count <= maxBlocks; ++count)
        {
            const auto block = process();

            if (block.outputs.empty() && block.editsAfter.empty())
                return count;
        }

        return maxBlocks + 1;
    }

    /** performEdit's reports since the last call: the host takes them into what it knows and
        sends them to the processor in the next block. */
    Reports takeEdits()
    {
        auto edits = handler.takeEdits();

        for (const auto& [id, value] : edits)
        {
            known[id] = value;
            pending[id] = value;
        }

        return edits;
    }

    /** The crossovers' and the lock's normalised values as the plug-in saves them. */
    std::map<Vst::ParamID, double> pluginValues()
    {
        const auto state = componentState();
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        const auto plainOf = [&tree] (const char* id) { return (float) tree.getChildWithProperty ("id", id).getProperty ("value"); };

        // Both crossovers run from 10 Hz to 20 kHz, with 500 Hz in the middle of the host's range.
        juce::NormalisableRange<float> crossoverRange (10.0f, 20000.0f);
        crossoverRange.setSkewForCentre (500.0f);

        return { { low, crossoverRange.convertTo0to1 (plainOf ("crossover-low")) },
                 { high, crossoverRange.convertTo0to1 (plainOf ("crossover-high")) },
                 { lock, plainOf ("crossover-lock") } };
    }

    juce::MemoryBlock componentState()
    {
        MemoryStream stream;
        EXPECT_EQ (instance->component->getState (&stream), kResultOk);
        return { stream.getData(), (size_t) stream.getSize() };
    }

    /** The crossovers 0.3 and 0.5 of the host's range, then the lock on: it keeps 0.2 between them. */
    void lockCrossovers (bool fromAudioThread)
    {
        set (low, 0.3, fromAudioThread);
        set (high, 0.5, fromAudioThread);
        ASSERT_LE (processUntilQuiet (4), 4);
        set (lock, 1.0, fromAudioThread);
        ASSERT_LE (processUntilQuiet (4), 4);
        handler.takeRestarts();
    }

    //==============================================================================
    RecordingHandler handler;
    RecordingRunLoop runLoop;
    Frame frame { runLoop };
    juce::Component window;

    std::unique_ptr<RawModule> module;
    std::unique_ptr<RawInstance> instance;
    Vst::IAudioProcessor* processor = nullptr;
    bool active = false, attached = false;

    Vst::ParamID low = Vst::kNoParamId, high = Vst::kNoParamId, lock = Vst::kNoParamId, mix = Vst::kNoParamId;
    std::vector<Vst::ParamID> parameterIds;
    std::map<Vst::ParamID, double> known;   // what the host knows of each parameter
    std::map<Vst::ParamID, double> pending; // what it sends the processor in the next block
    std::map<Vst::ParamID, double> playedAutomation; // what it tells the edit controller after that block
};

//==============================================================================
/** Where the host's change reaches the plug-in. */
enum class Path { messageThread, hostThreadWithoutEditor, audioThread };

struct PathCase
{
    std::string name;
    Path path;
};

void PrintTo (const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase pathCases[] = {
    { "OnTheMessageThread", Path::messageThread },
    { "OnTheHostsThreadWithoutEditor", Path::hostThreadWithoutEditor },
    { "OnTheAudioThread", Path::audioThread },
};

class HostSetsALockedCrossover : public RawHost, public ::testing::WithParamInterface<PathCase>
{
protected:
    void SetUp() override
    {
        open (GetParam().path == Path::messageThread);
    }

    bool fromAudioThread() const { return GetParam().path == Path::audioThread; }
};
} // namespace

TEST_P (HostSetsALockedCrossover, TheHostHearsTheOtherCrossoverAndNotItsOwnChange)
{
    ASSERT_NO_FATAL_FAILURE (lockCrossovers (fromAudioThread()));

    // With 0.2 between them, moving the low crossover to 0.4 takes the high one to 0.6, and
    // moving the high one to 0.45 takes the low one to 0.25.
    struct Move { const char* what; Vst::ParamID moved; double value; Vst::ParamID other; double otherValue; };

    const Move moves[] = {
        { "low crossover to 0.4", low, 0.4, high, 0.6 },
        { "high crossover to 0.45", high, 0.45, low, 0.25 },
    };

    for (const auto& move : moves)
    {
        SCOPED_TRACE (move.what);
        const auto atOnce = set (move.moved, move.value, fromAudioThread());
        const auto first = process();

        // On the message thread the plug-in reports the move at once, elsewhere in the next block.
        const auto& heard = GetParam().path == Path::messageThread ? atOnce : first.outputs;
        const auto otherHeard = lastReportOf (heard, move.other);
        EXPECT_TRUE (otherHeard.has_value()) << "the host was not told of the other crossover's move";
        EXPECT_NEAR (otherHeard.value_or (-1.0), move.otherValue, 1.0e-6);
        EXPECT_FALSE (lastReportOf (heard, move.moved).has_value()) << "the host's own change was sent back";

        // The host's automation lane and the edit controller's value that it reads back.
        EXPECT_NEAR (known[move.other], move.otherValue, 1.0e-6);
        EXPECT_NEAR (instance->controller->getParamNormalized (move.other), move.otherValue, 1.0e-6);

        // Once host and plug-in have exchanged what they will, they agree, at the lock's spacing.
        EXPECT_LE (processUntilQuiet (4), 4) << "the host and the plug-in kept telling each other";
        const auto own = pluginValues();

        for (const auto id : { low, high })
        {
            EXPECT_NEAR (known[id], own.at (id), 2.0e-6) << "parameter " << id;
            EXPECT_NEAR (instance->controller->getParamNormalized (id), own.at (id), 2.0e-6) << "parameter " << id;
        }

        EXPECT_NEAR (own.at (high) - own.at (low), 0.2, 2.0e-6);
    }
}

TEST_P (HostSetsALockedCrossover, NothingElseIsSentBack)
{
    // A parameter that moves nothing else, and a crossover while the lock is off: the plug-in
    // tells the host nothing, neither at once nor in the blocks after.
    const auto fromAudio = fromAudioThread();

    struct Change { const char* what; bool locked; Vst::ParamID id; double value; };

    const Change changes[] = {
        { "unlocked low crossover", false, low, 0.4 },
        { "unlocked high crossover", false, high, 0.7 },
        { "mix while locked", true, mix, 0.5 },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);

        if (change.locked)
        {
            ASSERT_NO_FATAL_FAILURE (lockCrossovers (fromAudio));
        }

        EXPECT_TRUE (set (change.id, change.value, fromAudio).empty());
        EXPECT_EQ (processUntilQuiet (1), 1);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, HostSetsALockedCrossover, ::testing::ValuesIn (pathCases), CaseName {});

//==============================================================================
namespace
{
struct RestoreCase
{
    std::string name;
    bool withEditor;
};

void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

class HostRestoresALockedState : public RawHost, public ::testing::WithParamInterface<RestoreCase>
{
protected:
    void SetUp() override
    {
        open (GetParam().withEditor);
    }
};
} // namespace

TEST_P (HostRestoresALockedState, TheHostIsToldOnceForTheWhole)
{
    ASSERT_NO_FATAL_FAILURE (lockCrossovers (false));
    const auto saved = componentState();

    set (low, 0.4, false);
    ASSERT_LE (processUntilQuiet (4), 4);
    ASSERT_NEAR (pluginValues().at (high), 0.6, 1.0e-6);
    handler.takeRestarts();

    // As a host reopens a project: the component's state, then the edit controller's.
    MemoryStream forComponent (const_cast<void*> (saved.getData()), (TSize) saved.getSize());
    MemoryStream forController (const_cast<void*> (saved.getData()), (TSize) saved.getSize());
    ASSERT_EQ (instance->component->setState (&forComponent), kResultOk);
    instance->controller->setComponentState (&forController);

    // Neither parameter by parameter at once nor in the next block: a restart for all values.
    EXPECT_TRUE (takeEdits().empty());
    const auto restarts = handler.takeRestarts();
    EXPECT_NE (std::find (restarts.begin(), restarts.end(), Vst::kParamValuesChanged), restarts.end());
    EXPECT_EQ (processUntilQuiet (1), 1);

    const auto own = pluginValues();
    EXPECT_NEAR (own.at (low), 0.3, 1.0e-6);
    EXPECT_NEAR (own.at (high), 0.5, 1.0e-6);
    EXPECT_EQ (own.at (lock), 1.0);

    for (const auto id : { low, high, lock })
        EXPECT_NEAR (instance->controller->getParamNormalized (id), own.at (id), 1.0e-6) << "parameter " << id;
}

INSTANTIATE_TEST_SUITE_P (Table, HostRestoresALockedState,
                          ::testing::Values (RestoreCase { "WithEditor", true }, RestoreCase { "WithoutEditor", false }),
                          CaseName {});

//==============================================================================
namespace
{
class HostAutomatesALockedCrossover : public RawHost
{
protected:
    void SetUp() override
    {
        open (false);
    }
};
} // namespace

TEST_F (HostAutomatesALockedCrossover, TheAudioThreadAllocatesNothingAndLocksNoMore)
{
    // Blocks processed on one audio thread each, made beforehand on this thread. The first two
    // of each thread are not counted: a thread's first touch of the module's thread-local
    // storage may allocate it.
    constexpr size_t uncounted = 2;

    struct Counts
    {
        std::vector<size_t> allocations, locks;
    };

    const auto processOnAudioThread = [this] (std::vector<std::unique_ptr<BlockData>>& blocks)
    {
        Counts counts;
        counts.allocations.reserve (blocks.size());
        counts.locks.reserve (blocks.size());

        std::thread audioThread ([&]
        {
            for (auto& block : blocks)
            {
                ScopedAllocationCounter allocationCounter;
                ScopedLockCounter lockCounter;
                processor->process (block->data);
                counts.locks.push_back (lockCounter.count());
                counts.allocations.push_back (allocationCounter.count());
            }
        });

        audioThread.join();
        return counts;
    };

    // Before the lock is on, the host moves both crossovers in each block: what a block takes
    // when both change, with nothing for the wrapper to report.
    const std::map<Vst::ParamID, double> bothMoves[] = {
        { { low, 0.35 }, { high, 0.55 } }, { { low, 0.3 }, { high, 0.6 } },
        { { low, 0.25 }, { high, 0.45 } }, { { low, 0.3 }, { high, 0.5 } },
    };

    std::vector<std::unique_ptr<BlockData>> bothMoved;

    for (const auto& changes : bothMoves)
        bothMoved.push_back (std::make_unique<BlockData> (parameterIds, changes, blockSize));

    const auto unlocked = processOnAudioThread (bothMoved);

    for (const auto& block : bothMoved)
        EXPECT_TRUE (block->outputs.lastValues().empty()) << "the host's own changes were sent back";

    // With the lock on the host moves one crossover, the lock the other one.
    ASSERT_NO_FATAL_FAILURE (lockCrossovers (true));

    const std::pair<Vst::ParamID, double> moves[] = {
        { low, 0.35 }, { high, 0.6 }, { low, 0.3 }, { high, 0.45 }, { low, 0.4 }, { high, 0.5 },
    };

    std::vector<std::unique_ptr<BlockData>> oneMoved;

    for (const auto& [id, value] : moves)
        oneMoved.push_back (std::make_unique<BlockData> (parameterIds, std::map<Vst::ParamID, double> { { id, value } }, blockSize));

    const auto locked = processOnAudioThread (oneMoved);

    // The counters see what the plug-in allocates and locks on the audio thread: a parameter's
    // text allocates, every block takes the processor's callback lock (ThreadSanitizer keeps
    // the locks to itself).
    size_t pluginTextAllocations = 0;

    std::thread ([&]
    {
        Vst::String128 text {};
        ScopedAllocationCounter counter;
        instance->controller->getParamStringByValue (low, 0.5, text);
        pluginTextAllocations = counter.count();
    }).join();

    EXPECT_GT (pluginTextAllocations, 0u) << "the counter does not see the plug-in's allocations";
    const bool countLocks = ScopedLockCounter::isAvailable();
    const auto bothMovedLocks = unlocked.locks.back();

    if (countLocks)
    {
        EXPECT_GT (bothMovedLocks, 0u) << "the counter does not see the plug-in's locks";
    }

    for (size_t i = uncounted; i < bothMoved.size(); ++i)
        EXPECT_EQ (unlocked.allocations[i], 0u) << "unlocked block " << i;

    for (size_t i = 0; i < oneMoved.size(); ++i)
    {
        SCOPED_TRACE ("block " + std::to_string (i));
        const auto other = moves[i].first == low ? high : low;
        const auto reports = oneMoved[i]->outputs.lastValues();
        EXPECT_TRUE (lastReportOf (reports, other).has_value()) << "the other crossover's move was not reported";
        EXPECT_FALSE (lastReportOf (reports, moves[i].first).has_value()) << "the host's own change was sent back";

        if (i >= uncounted)
        {
            EXPECT_EQ (locked.allocations[i], 0u);

            // Reporting the other crossover's move takes no lock of its own.
            if (countLocks)
            {
                EXPECT_EQ (locked.locks[i], bothMovedLocks);
            }
        }
    }
}
