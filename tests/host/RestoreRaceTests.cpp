// A host restores a state on its own thread while its audio thread automates the crossovers: the
// built module driven through the SDK's interfaces, IComponent::setState on the test's thread and
// IAudioProcessor::process with parameter changes (48 kHz, blocks of 64) on another. The host
// sends each block's changes, and the plug-in's wrapper drops a change to the value a parameter
// already holds.
//
// However the two threads meet, a round ends exactly as restored, or at the value the automation
// sent last for one crossover with the other at the restored spacing (with the restored lock off:
// each crossover at its restored value or at the last one sent for it); and a single move
// afterwards follows with the restored spacing. Every round's end is checked against that, so the
// test decides the same however busy the machine is; the moment of each restore only decides
// how often the threads meet.

#include "public.sdk/source/common/memorystream.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/RawVst3Host.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Steinberg;

namespace
{
using Bytes = std::vector<uint8_t>;
using Changes = std::vector<std::pair<Vst::ParamID, double>>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int blocksPerRound = 40;

/** A few thousand rounds, fewer where a sanitizer slows every call down. */
int numRounds()
{
    return TAMSEL_THREAD_SANITIZER || TAMSEL_ADDRESS_SANITIZER ? 300 : 3000;
}

/** A normalised crossover value in hertz: 10 Hz to 20 kHz with 500 Hz in the middle. */
double hertz (double normalised)
{
    static const auto range = []
    {
        juce::NormalisableRange<double> r (10.0, 20000.0);
        r.setSkewForCentre (500.0);
        return r;
    }();

    return range.convertFrom0to1 (juce::jlimit (0.0, 1.0, normalised));
}

/** The same crossover value, up to the rounding of float arithmetic. The plug-in holds a
    crossover in hertz, where normalised values near 0 lie far apart: there they are compared
    in hertz. */
bool same (double a, double b)
{
    return std::abs (a - b) <= 1.0e-5 || std::abs (hertz (a) - hertz (b)) <= 1.0e-3;
}

struct Crossovers
{
    double low = 0.0, high = 0.0, lock = 0.0;
};

std::string describe (const Crossovers& c)
{
    std::ostringstream text;
    text << hertz (c.low) << " Hz / " << hertz (c.high) << " Hz (" << c.low << " / " << c.high << "), lock " << c.lock;
    return text.str();
}

class RestoreRace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<RawModule> (TAMSEL_VST3_MODULE);
        ASSERT_NE (module->factory, nullptr) << module->error;
        instance = std::make_unique<RawInstance> (*module->factory);
        ASSERT_TRUE (instance->isComplete());
        findParameters();
        processing = std::make_unique<RawProcessing> (*instance, sampleRate, blockSize);
        ASSERT_TRUE (processing->isRunning());
    }

    void TearDown() override
    {
        processing.reset();
        instance.reset();
        module.reset();
    }

    void findParameters()
    {
        auto& controller = *instance->controller;

        for (int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};
            ASSERT_EQ (controller.getParameterInfo (index, info), kResultOk);

            if ((info.flags & (Vst::ParameterInfo::kIsBypass | Vst::ParameterInfo::kIsProgramChange)) != 0)
                continue;

            const std::u16string title (reinterpret_cast<const char16_t*> (info.title));
            plugInParameters.push_back (info.id);

            if (title == u"First crossover")
                low = info.id;
            else if (title == u"Second crossover")
                high = info.id;
            else if (title == u"Crossover lock")
                lock = info.id;
        }

        ASSERT_EQ (plugInParameters.size(), 13u);
        ASSERT_NE (low, high);
        ASSERT_NE (low, lock);
    }

    /** One block on this thread, with the changes in this order. */
    void send (const Changes& changes)
    {
        RawParameterChanges block;

        for (const auto& [id, value] : changes)
            block.add (id, value);

        processing->process (block);
    }

    Bytes save()
    {
        MemoryStream stream;
        EXPECT_EQ (instance->component->getState (&stream), kResultOk);
        const auto* data = reinterpret_cast<const uint8_t*> (stream.getData());
        return Bytes (data, data + stream.getSize());
    }

    void restore (const Bytes& state)
    {
        Bytes copy (state);
        MemoryStream stream (copy.data(), (TSize) copy.size());
        EXPECT_EQ (instance->component->setState (&stream), kResultTrue);
    }

    /** The crossovers and the lock as the plug-in holds them: the controller reads them from
        the processor when the host hands it the component's state, as hosts do after a restore. */
    Crossovers crossovers()
    {
        const auto state = save();
        Bytes copy (state);
        MemoryStream stream (copy.data(), (TSize) copy.size());
        instance->controller->setComponentState (&stream);

        auto& controller = *instance->controller;
        return { controller.getParamNormalized (low), controller.getParamNormalized (high), controller.getParamNormalized (lock) };
    }

    /** The audio thread processes the blocks, each with its changes, while this thread restores
        the state once that thread has processed the given number of them. */
    void race (const std::vector<Changes>& blocks, int restoreAfter, const Bytes& state)
    {
        std::atomic<int> processed { 0 };

        std::thread audio ([&]
        {
            RawParameterChanges changes;

            for (const auto& block : blocks)
            {
                changes.clear();

                for (const auto& [id, value] : block)
                    changes.add (id, value);

                processing->process (changes);
                processed.fetch_add (1);
            }
        });

        while (processed.load() < restoreAfter)
            std::this_thread::yield();

        restore (state);
        audio.join();
    }

    /** Reports the first few rounds that ended wrong, and how many did. */
    struct Tally
    {
        void round (bool endedRight, const std::string& what)
        {
            if (endedRight)
                return;

            if (++wrong <= 5)
                ADD_FAILURE() << what;
        }

        int wrong = 0;
    };

    std::unique_ptr<RawModule> module;
    std::unique_ptr<RawInstance> instance;
    std::unique_ptr<RawProcessing> processing;
    std::vector<Vst::ParamID> plugInParameters;
    Vst::ParamID low = 0, high = 0, lock = 0;
};
} // namespace

// The state the plug-in holds already, locked at 0.2 and 0.6 (13.64 Hz and 1309.7 Hz), restored
// while the automation moves the first crossover between 0.5 and its stored value, ending on the
// stored value. Ordered either way, the round ends exactly at the restored pair: a change that
// comes during the restore is followed after it with the automation's latest value, and the lock
// takes the stored spacing, whatever the first crossover holds while the restore runs.
TEST_F (RestoreRace, AutomationBetweenAnotherValueAndTheStoredOneEndsAsRestored)
{
    const ScopedWatchdog watchdog ("restores racing the first crossover's automation", std::chrono::seconds (900));

    send ({ { lock, 0.0 } });
    send ({ { low, 0.2 }, { high, 0.6 } });
    send ({ { lock, 1.0 } });
    const auto state = save();
    restore (state);
    const auto restored = crossovers();
    ASSERT_EQ (restored.lock, 1.0);
    ASSERT_NEAR (hertz (restored.low), 13.64, 0.01);
    ASSERT_NEAR (hertz (restored.high), 1309.7, 0.1);
    const auto spacing = restored.high - restored.low;

    std::vector<Changes> blocks;

    for (int i = 0; i < blocksPerRound; ++i)
        blocks.push_back ({ { low, i % 2 == 0 ? 0.5 : restored.low } });

    std::mt19937 random (32);
    std::uniform_int_distribution<int> moment (0, blocksPerRound);
    Tally tally;
    const auto rounds = numRounds();

    for (int round = 0; round < rounds; ++round)
    {
        race (blocks, moment (random), state);

        const auto end = crossovers();
        const auto asRestored = same (end.low, restored.low) && same (end.high, restored.high) && end.lock == 1.0;

        // A single move afterwards keeps the restored spacing.
        send ({ { low, 0.3 } });
        const auto moved = crossovers();
        const auto keepsSpacing = same (moved.low, 0.3) && same (moved.high, 0.3 + spacing);

        tally.round (asRestored && keepsSpacing,
                     "round " + std::to_string (round) + ": ended at " + describe (end) + ", restored " + describe (restored)
                         + "; moving the first crossover to 0.3 then gave " + describe (moved));
    }

    EXPECT_EQ (tally.wrong, 0) << "of " << rounds << " rounds";
}

// Random states of all 13 parameters, locked, or locked and unlocked alternating, restored at
// random moments while the automation moves both crossovers in every block, the range ends
// among its values.
TEST_F (RestoreRace, RandomStatesRestoredWhileBothCrossoversMoveEndAsRestoredOrAtTheLastChange)
{
    const ScopedWatchdog watchdog ("restores racing both crossovers' automation", std::chrono::seconds (900));

    std::mt19937 random (25);
    std::uniform_real_distribution<double> anywhere (0.0, 1.0), awayFromTheBottom (0.1, 1.0);
    std::uniform_int_distribution<int> eighth (0, 7);

    // A crossover value: one of the range's ends now and then.
    auto crossoverValue = [&] (auto& distribution)
    {
        const auto pick = eighth (random);
        return pick == 0 ? 0.0 : pick == 1 ? 1.0 : distribution (random);
    };

    struct Stored
    {
        Bytes state;
        Crossovers restored;
    };

    // Stored crossovers away from the range's bottom, where a float in hertz resolves normalised
    // values finely, or at its ends.
    std::vector<Stored> states;

    for (int i = 0; i < 16; ++i)
    {
        const auto locked = i % 2 == 0;
        send ({ { lock, 0.0 } });
        Changes everything;

        for (auto id : plugInParameters)
            if (id != lock)
                everything.emplace_back (id, id == low || id == high ? crossoverValue (awayFromTheBottom) : anywhere (random));

        send (everything);
        send ({ { lock, locked ? 1.0 : 0.0 } });
        const auto state = save();
        restore (state);
        states.push_back ({ state, crossovers() });
        ASSERT_EQ (states.back().restored.lock, locked ? 1.0 : 0.0);
    }

    std::uniform_int_distribution<int> moment (0, blocksPerRound);
    Tally tally;
    const auto rounds = numRounds();

    for (int round = 0; round < rounds; ++round)
    {
        // The first half restores locked states only, the second half alternates.
        const auto& stored = states[(size_t) (round < rounds / 2 ? 2 * (round % 8) : round % 16)];
        const auto& restored = stored.restored;
        const auto locked = restored.lock == 1.0;
        const auto spacing = restored.high - restored.low;

        std::vector<Changes> blocks;

        for (int i = 0; i < blocksPerRound; ++i)
            blocks.push_back ({ { low, crossoverValue (anywhere) }, { high, crossoverValue (anywhere) } });

        race (blocks, moment (random), stored.state);

        // The wrapper hands a value on as a float.
        const auto lastLow = (double) (float) blocks.back()[0].second;
        const auto lastHigh = (double) (float) blocks.back()[1].second;
        const auto end = crossovers();

        auto endedRight = same (end.low, restored.low) && same (end.high, restored.high);

        if (locked)
            endedRight = endedRight
                      || (same (end.low, lastLow) && same (end.high, juce::jlimit (0.0, 1.0, lastLow + spacing)))
                      || (same (end.high, lastHigh) && same (end.low, juce::jlimit (0.0, 1.0, lastHigh - spacing)));
        else
            endedRight = (same (end.low, restored.low) || same (end.low, lastLow))
                      && (same (end.high, restored.high) || same (end.high, lastHigh));

        endedRight = endedRight && end.lock == restored.lock;

        // A single move afterwards, to where the other crossover stays inside its range, keeps the
        // restored spacing; with the restored lock off the other stays.
        const auto target = locked ? (std::max (0.0, -spacing) + std::min (1.0, 1.0 - spacing)) / 2.0 : 0.5;
        send ({ { low, target } });
        const auto moved = crossovers();
        const auto keepsSpacing = same (moved.low, target) && same (moved.high, locked ? target + spacing : end.high);

        tally.round (endedRight && keepsSpacing,
                     "round " + std::to_string (round) + ": ended at " + describe (end) + ", restored " + describe (restored)
                         + ", last sent " + std::to_string (lastLow) + " / " + std::to_string (lastHigh)
                         + "; moving the first crossover to " + std::to_string (target) + " then gave " + describe (moved));
    }

    EXPECT_EQ (tally.wrong, 0) << "of " << rounds << " rounds";
}
