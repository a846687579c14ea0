// Editors opened, ticked and closed while audio runs: the audio thread neither allocates nor
// locks because of them, and what it computes is bit for bit what it computes without them.
#include "editor/FerrinAudioProcessorEditor.h"
#include "engine/FerrinAudioProcessor.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/PlainParameterValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
constexpr int blockSize = 512;

/** Block n of a stereo test signal: a loud 220 Hz sine on the left, a quieter 3 kHz one on the
    right, so that the meters and the clip LED have something to show. */
void fillBlock (juce::AudioBuffer<float>& buffer, int n)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (float) (n * blockSize + i) / 48000.0f;
            buffer.setSample (ch, i, ch == 0 ? 1.2f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * t)
                                             : 0.3f * std::sin (juce::MathConstants<float>::twoPi * 3000.0f * t));
        }
}

void prepare (FerrinAudioProcessor& processor)
{
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    PlainParameterValues::set (processor, "multiband", 1.0f);
}
} // namespace

TEST (EditorRealTime, AudioThreadNeitherAllocatesNorLocksWhileEditorsComeAndGo)
{
    FerrinAudioProcessor processor;
    prepare (processor);

    std::atomic<bool> running { true };
    std::atomic<size_t> allocations { 0 }, locks { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int n = 0; running.load(); ++n)
        {
            fillBlock (buffer, n);
            ScopedAllocationCounter allocationCounter;
            ScopedLockCounter lockCounter;
            processor.processBlock (buffer, midi);
            allocations += allocationCounter.count();
            locks += lockCounter.count();
            ++blocks;
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        MessageLoop::runFor (60);   // timer ticks with the meter values the audio thread writes
    }

    // Wait for some audio after the last editor closed as well.
    const auto blocksSoFar = blocks.load();
    while (blocks.load() < blocksSoFar + 10)
        std::this_thread::yield();

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 20u);
    EXPECT_EQ (allocations.load(), 0u);

    if (ScopedLockCounter::isAvailable())
    {
        EXPECT_EQ (locks.load(), 0u);
    }
}

TEST (EditorRealTime, OutputIsTheSameWithAndWithoutAnEditor)
{
    FerrinAudioProcessor withEditors, without;
    prepare (withEditors);
    prepare (without);

    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    juce::MidiBuffer midi;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    for (int n = 0; n < 40; ++n)
    {
        // Open at block 5, tick, close at 15, open again at 25.
        if (n == 5 || n == 25)
            editor.reset (withEditors.createEditor());
        else if (n == 15)
            editor.reset();

        if (auto* open = dynamic_cast<FerrinAudioProcessorEditor*> (editor.get()))
            open->timerCallback();

        fillBlock (a, n);
        fillBlock (b, n);
        withEditors.processBlock (a, midi);
        without.processBlock (b, midi);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * blockSize), 0)
                << "block " << n << ", channel " << ch;

        for (size_t i = 0; i < withEditors.meterLevels.size(); ++i)
            ASSERT_EQ (withEditors.meterLevels[i].load(), without.meterLevels[i].load()) << "block " << n;
    }
}
