// The chain as the audio thread runs it: once prepared, processBlock neither allocates nor
// takes a lock, in every combination of the switches, at several rates, for mono and stereo,
// for blocks of 1, 7 and 97 samples and of the announced size, with parameters moving
// between blocks the way a host moves them (setValueNotifyingHost, on the calling thread).

#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"
#include "tests/support/PlainParameterValues.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr int announcedBlockSize = 512;

/** One on/off choice of the chain per bit. */
struct Switches
{
    explicit Switches (int switchBits) : bits (switchBits) {}

    bool multiband() const   { return (bits & 1) != 0; }
    bool clipper() const     { return (bits & 2) != 0; }
    bool dcPre() const       { return (bits & 4) != 0; }
    bool dcPost() const      { return (bits & 8) != 0; }
    bool hardKnee() const    { return (bits & 16) != 0; }
    bool lock() const        { return (bits & 32) != 0; }
    bool partialMix() const  { return (bits & 64) != 0; }

    static constexpr int count = 128;

    std::string describe() const
    {
        return std::string (multiband() ? "multiband" : "single band") + (clipper() ? ", clipper" : ", limiter")
             + (dcPre() ? ", DC pre" : "") + (dcPost() ? ", DC post" : "") + (hardKnee() ? ", hard knee" : ", soft knee")
             + (lock() ? ", lock" : "") + (partialMix() ? ", mix below 1" : "");
    }

    int bits;
};

struct Setting
{
    double rate;
    int channels;
};

class ChainRealTime : public ::testing::TestWithParam<Setting>
{
protected:
    void SetUp() override
    {
        const auto [rate, channels] = GetParam();

        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            ASSERT_TRUE (processor.setBusesLayout (mono));
        }

        processor.setRateAndBufferSizeDetails (rate, announcedBlockSize);
        processor.prepareToPlay (rate, announcedBlockSize);

        juce::Random random (7);
        input.setSize (channels, announcedBlockSize);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < announcedBlockSize; ++i)
                input.setSample (ch, i, 1.5f * (2.0f * random.nextFloat() - 1.0f));

        work.makeCopyOf (input);
    }

    void set (const char* id, float plainValue) { PlainParameterValues::set (processor, id, plainValue); }

    void apply (const Switches& s)
    {
        set (ParameterIds::multiband, s.multiband() ? 1.0f : 0.0f);
        set (ParameterIds::limiter, s.clipper() ? 1.0f : 0.0f);
        set (ParameterIds::dcOffsetPre, s.dcPre() ? 1.0f : 0.0f);
        set (ParameterIds::dcOffsetPost, s.dcPost() ? 1.0f : 0.0f);
        set (ParameterIds::hardKnee, s.hardKnee() ? 1.0f : 0.0f);
        set (ParameterIds::crossoverLock, s.lock() ? 1.0f : 0.0f);
    }

    /** Moves every continuous parameter, as automation would between two blocks. */
    void move (const Switches& s, int step)
    {
        const auto t = (float) (step % 11) / 10.0f;
        set (ParameterIds::attack, 500.0f * t);
        set (ParameterIds::release, 500.0f * (1.0f - t));
        set (ParameterIds::range, 100.0f * t);
        set (ParameterIds::gain, -70.0f * t);
        set (ParameterIds::crossoverLow, 50.0f + 2000.0f * t);
        set (ParameterIds::crossoverHigh, 20000.0f - 15000.0f * t); // with the lock on, this moves the low one too

        // Now and then both crossovers go to their minimum: from 88.2 kHz on the all-pass then runs
        // in double precision, and the next move hands it back to the float filter.
        if (step % 5 == 0)
        {
            set (ParameterIds::crossoverLow, 10.0f);
            set (ParameterIds::crossoverHigh, 10.0f);
        }
        set (ParameterIds::mix, s.partialMix() ? 0.2f + 0.6f * t : 1.0f);
    }

    /** Allocations and locks of one processBlock call, counted on this thread. */
    std::pair<size_t, size_t> process (int numSamples)
    {
        work.makeCopyOf (input, true);
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), work.getNumChannels(), 0, numSamples);

        ScopedAllocationCounter allocations;
        ScopedLockCounter locks;
        processor.processBlock (block, midi);
        return { allocations.count(), locks.count() };
    }

    FerrinAudioProcessor processor;
    juce::AudioBuffer<float> input, work;
    juce::MidiBuffer midi;
};
} // namespace

TEST_P (ChainRealTime, NeitherAllocatesNorLocksInAnyCombinationOfTheSwitches)
{
    const auto countLocks = ScopedLockCounter::isAvailable();
    int step = 0;

    for (int bits = 0; bits < Switches::count; ++bits)
    {
        const Switches switches (bits);
        apply (switches);

        size_t allocations = 0, locks = 0;

        for (const auto numSamples : { 1, 7, 97, announcedBlockSize, 1, announcedBlockSize })
        {
            move (switches, step++);
            const auto [a, l] = process (numSamples);
            allocations += a;
            locks += l;
        }

        EXPECT_EQ (allocations, 0u) << switches.describe();

        if (countLocks)
        {
            EXPECT_EQ (locks, 0u) << switches.describe();
        }
    }

    if (! countLocks)
        GTEST_SKIP() << "allocations counted; locks cannot be counted in this build";
}

INSTANTIATE_TEST_SUITE_P (RatesAndChannels, ChainRealTime,
                          ::testing::Values (Setting { 22050.0, 2 }, Setting { 44100.0, 2 }, Setting { 48000.0, 1 },
                                             Setting { 48000.0, 2 }, Setting { 96000.0, 2 }, Setting { 192000.0, 1 }),
                          [] (const ::testing::TestParamInfo<Setting>& param)
                          {
                              return std::to_string ((int) param.param.rate) + "Hz_" + (param.param.channels == 1 ? "Mono" : "Stereo");
                          });
