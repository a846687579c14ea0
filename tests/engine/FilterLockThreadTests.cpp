// The crossover lock under two threads: host automation moving one crossover on the audio
// thread while the user drags the other on the message thread. It must never deadlock, and
// once both threads stop the crossovers must sit at the recorded spacing with the host told
// both final values.

#include "engine/FerrinAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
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
