// The crossover lock under two threads: host automation moving one crossover on the audio
// thread while the user drags the other on the message thread. It must never deadlock, and
// once both threads stop the crossovers must sit at the recorded spacing with the host told
// both final values.

#include "engine/FerrinAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace
{
/** What a host would have been told last about each parameter, from any thread. */
class LastToldValues : public juce::AudioProcessorListener
{
public:
    explicit LastToldValues (juce::AudioProcessor& p) : processor (p)   { processor.addListener (this); }
    ~LastToldValues() override                                         { processor.removeListener (this); }

    float valueOf (const juce::AudioProcessorParameter& parameter) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return values[(size_t) parameter.getParameterIndex()];
    }

    int gestureBalanceOf (const juce::AudioProcessorParameter& parameter) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return balance[(size_t) parameter.getParameterIndex()];
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        values[(size_t) index] = value;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        ++balance[(size_t) index];
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        --balance[(size_t) index];
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    mutable std::mutex mutex;
    std::array<float, 16> values {};
    std::array<int, 16> balance {};
};

/** Runs both jobs on threads of their own; a deadlock ends the test program with a message
    instead of hanging until the test runner's time-out. */
template <typename JobA, typename JobB>
void runTogether (JobA jobA, JobB jobB, std::chrono::seconds limit)
{
    std::mutex mutex;
    std::condition_variable finished;
    int running = 2;

    auto run = [&] (auto job)
    {
        return std::thread ([&, job]
        {
            job();
            const std::lock_guard<std::mutex> guard (mutex);
            --running;
            finished.notify_all();
        });
    };

    auto a = run (jobA);
    auto b = run (jobB);

    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! finished.wait_for (lock, limit, [&] { return running == 0; }))
        {
            std::fprintf (stderr, "The two threads did not finish within %d s: deadlock\n", (int) limit.count());
            std::abort();
        }
    }

    a.join();
    b.join();
}

constexpr float tolerance = 1.0e-5f;

class FilterLockThreads : public ::testing::Test
{
protected:
    void engageAt (float lowValue, float highValue)
    {
        lock.setValueNotifyingHost (0.0f);
        low.setValueNotifyingHost (lowValue);
        high.setValueNotifyingHost (highValue);
        lock.setValueNotifyingHost (1.0f);
    }

    /** Moves one crossover to random places, now and then inside a gesture. */
    static auto mover (juce::AudioProcessorParameter& crossover, unsigned seed, int moves)
    {
        return [&crossover, seed, moves]
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> place (0.0f, 1.0f);

            for (int i = 0; i < moves; ++i)
            {
                const auto inGesture = i % 5 == 0;

                if (inGesture)
                    crossover.beginChangeGesture();

                crossover.setValueNotifyingHost (place (random));

                if (inGesture)
                    crossover.endChangeGesture();
            }
        };
    }

    /** One crossover is where the other one's last move put it, within the range ends. */
    void expectRecordedSpacing (float spacing)
    {
        const auto l = low.getValue();
        const auto h = high.getValue();
        const auto highFollowed = std::abs (h - juce::jlimit (0.0f, 1.0f, l + spacing)) <= tolerance;
        const auto lowFollowed = std::abs (l - juce::jlimit (0.0f, 1.0f, h - spacing)) <= tolerance;

        EXPECT_TRUE (highFollowed || lowFollowed) << "low " << l << ", high " << h << ", spacing " << spacing;
    }

    FerrinAudioProcessor processor;
    juce::RangedAudioParameter& low = *processor.apvts.getParameter ("crossover-low");
    juce::RangedAudioParameter& high = *processor.apvts.getParameter ("crossover-high");
    juce::RangedAudioParameter& lock = *processor.apvts.getParameter ("crossover-lock");
};
} // namespace

TEST_F (FilterLockThreads, BothCrossoversMovedFromTwoThreadsEndAtTheRecordedSpacing)
{
    LastToldValues host (processor);

    for (const auto spacing : { 0.2f, -0.35f, 0.0f })
    {
        SCOPED_TRACE (spacing);
        engageAt (0.4f, 0.4f + spacing);

        for (unsigned round = 0; round < 10; ++round)
        {
            runTogether (mover (low, 2 * round + 1, 500), mover (high, 2 * round + 2, 500), std::chrono::seconds (120));

            expectRecordedSpacing (spacing);

            // The host's last word on each crossover is where it really is.
            EXPECT_NEAR (host.valueOf (low), low.getValue(), tolerance);
            EXPECT_NEAR (host.valueOf (high), high.getValue(), tolerance);

            // Every gesture that began, the crossover's own and the mirrored ones, also ended.
            EXPECT_EQ (host.gestureBalanceOf (low), 0);
            EXPECT_EQ (host.gestureBalanceOf (high), 0);

            // The chain reads the same values.
            EXPECT_NEAR (processor.rawValues[FerrinAudioProcessor::rawCrossoverLow]->load(), low.convertFrom0to1 (low.getValue()), 1.0e-2f);
            EXPECT_NEAR (processor.rawValues[FerrinAudioProcessor::rawCrossoverHigh]->load(), high.convertFrom0to1 (high.getValue()), 1.0e-2f);
        }
    }
}

TEST_F (FilterLockThreads, OneThreadStillMovesBothAfterTheOtherStops)
{
    engageAt (0.3f, 0.5f);
    runTogether (mover (low, 7, 300), mover (high, 8, 300), std::chrono::seconds (120));

    // Whatever the collisions left, the next single move follows at once.
    low.setValueNotifyingHost (0.45f);
    EXPECT_NEAR (high.getValue(), 0.65f, tolerance);
    high.setValueNotifyingHost (0.2f);
    EXPECT_NEAR (low.getValue(), 0.0f, tolerance);
}

//==============================================================================
// A host may restore a state on one thread while another thread moves a crossover. A change
// that comes while the restore is setting values is followed after it, with the restored spacing.
TEST_F (FilterLockThreads, AChangeDuringASuspensionIsFollowedWhenItEnds)
{
    engageAt (0.5f, 0.55f);

    {
        FilterLock::ScopedSuspension suspension (processor.filterLock);
        low.setValueNotifyingHost (0.2f);
        high.setValueNotifyingHost (0.6f);

        std::thread ([this] { low.setValueNotifyingHost (0.3f); }).join();
        EXPECT_NEAR (high.getValue(), 0.6f, tolerance) << "not followed while the values are being set";
    }

    EXPECT_NEAR (low.getValue(), 0.3f, tolerance);
    EXPECT_NEAR (high.getValue(), 0.7f, tolerance);
}

// A host drops a change to the value a parameter already holds. So when the bulk change sets a
// crossover after another thread's move of it, the move is not brought back when the suspension
// ends: the host's next change to the value the bulk change set would never arrive.
TEST_F (FilterLockThreads, AMoveThatTheBulkChangeSetAgainIsNotBroughtBack)
{
    engageAt (0.5f, 0.55f);

    {
        FilterLock::ScopedSuspension suspension (processor.filterLock);
        std::thread ([this] { low.setValueNotifyingHost (0.45f); }).join();
        low.setValueNotifyingHost (0.2f);
        high.setValueNotifyingHost (0.6f);
    }

    EXPECT_NEAR (low.getValue(), 0.2f, tolerance);
    EXPECT_NEAR (high.getValue(), 0.6f, tolerance);

    low.setValueNotifyingHost (0.3f);
    EXPECT_NEAR (high.getValue(), 0.7f, tolerance);
}

// Another thread moves both crossovers while the bulk change runs; the bulk change sets the
// second one again after that move, so the first one's move is the one that came after it.
TEST_F (FilterLockThreads, WhereTheLatestMoveWasSetAgainTheOtherCrossoversIsFollowed)
{
    engageAt (0.5f, 0.55f);

    {
        FilterLock::ScopedSuspension suspension (processor.filterLock);
        low.setValueNotifyingHost (0.2f);
        std::thread ([this] { low.setValueNotifyingHost (0.45f); high.setValueNotifyingHost (0.8f); }).join();
        high.setValueNotifyingHost (0.6f);
    }

    EXPECT_NEAR (low.getValue(), 0.45f, tolerance);
    EXPECT_NEAR (high.getValue(), 0.85f, tolerance);
}

TEST_F (FilterLockThreads, ARestoreRacingACrossoverChangeEndsAsRestoredOrAtTheSpacingOfTheChange)
{
    // The state to restore: locked at 0.2 and 0.6. The running processor is locked at 0.05.
    FerrinAudioProcessor source;
    auto& sourceLow = *source.apvts.getParameter ("crossover-low");
    auto& sourceHigh = *source.apvts.getParameter ("crossover-high");
    auto& sourceLock = *source.apvts.getParameter ("crossover-lock");
    sourceLow.setValueNotifyingHost (0.2f);
    sourceHigh.setValueNotifyingHost (0.6f);
    sourceLock.setValueNotifyingHost (1.0f);

    const auto restoredLow = sourceLow.getValue();
    const auto restoredHigh = sourceHigh.getValue();
    const auto spacing = restoredHigh - restoredLow;
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // How long a restore takes here (sanitizers slow it down a lot), so that the changes below
    // can be spread over it.
    const auto timingStart = std::chrono::steady_clock::now();

    for (int i = 0; i < 10; ++i)
        processor.setStateInformation (state.getData(), (int) state.getSize());

    const auto restoreTime = (std::chrono::steady_clock::now() - timingStart) / 10;

    std::mt19937 random (25);
    // Places where both crossovers stay above 0.15 (10.1 Hz), which a float plain value
    // resolves finely, or the followed one stops at the top.
    std::uniform_real_distribution<float> placeLow (0.15f, 1.0f), placeHigh (0.55f, 1.0f);
    std::uniform_real_distribution<double> delay (0.0, 1.5);

    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        engageAt (0.5f, 0.55f);

        auto& moved = round % 2 == 0 ? low : high;
        auto& other = round % 2 == 0 ? high : low;
        std::array<float, 3> values {};

        for (auto& v : values)
            v = round % 2 == 0 ? placeLow (random) : placeHigh (random);

        const auto value = values.back();
        const auto followed = juce::jlimit (0.0f, 1.0f, round % 2 == 0 ? value + spacing : value - spacing);
        const auto changeAfter = std::chrono::duration_cast<std::chrono::steady_clock::duration> (restoreTime * delay (random));

        // Both jobs start together, and the changes (three in a row; the last one counts) come
        // a little later, so that they land before, during or after the restore.
        std::atomic<int> ready { 0 };
        auto startTogether = [&ready]
        {
            ++ready;

            while (ready.load() < 2)
                std::this_thread::yield();
        };

        runTogether ([&] { startTogether(); processor.setStateInformation (state.getData(), (int) state.getSize()); },
                     [&]
                     {
                         startTogether();
                         const auto start = std::chrono::steady_clock::now();

                         while (std::chrono::steady_clock::now() - start < changeAfter)
                             std::this_thread::yield();

                         for (auto v : values)
                             moved.setValueNotifyingHost (v);
                     },
                     std::chrono::seconds (120));

        const auto asRestored = std::abs (low.getValue() - restoredLow) <= tolerance
                             && std::abs (high.getValue() - restoredHigh) <= tolerance;
        const auto atTheChange = std::abs (moved.getValue() - value) <= tolerance
                              && std::abs (other.getValue() - followed) <= tolerance;

        EXPECT_TRUE (asRestored || atTheChange) << "low " << low.getValue() << ", high " << high.getValue()
                                                << ", moved to " << value;
        EXPECT_EQ (lock.getValue(), 1.0f);

        // Either way the lock is engaged with the restored spacing afterwards.
        low.setValueNotifyingHost (0.3f);
        EXPECT_NEAR (high.getValue(), 0.3f + spacing, tolerance);
    }
}
