#pragma once

#include "engine/FerrinAudioProcessor.h"
#include "tests/support/PlainParameterValues.h"

#include <gtest/gtest.h>

#include <array>

/** A processor prepared the way a host prepares it, with helpers to set plain values and to
    push whole signals through it block by block. Test-only; allocates freely. */
struct PreparedChain
{
    explicit PreparedChain (double rate = 48000.0, int blockSize = 512, int channels = 2)
        : sampleRate (rate), maxBlock (blockSize)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }

        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void set (const char* id, float plainValue)
    {
        PlainParameterValues::set (processor, id, plainValue);
    }

    /** Processes the whole buffer in place, in blocks of the prepared size. */
    void run (juce::AudioBuffer<float>& signal, bool bypassed = false)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < signal.getNumSamples(); start += maxBlock)
        {
            const auto length = juce::jmin (maxBlock, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, length);

            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
    }

    std::array<float, 6> meters() const
    {
        std::array<float, 6> levels {};

        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = processor.meterLevels[i].load();

        return levels;
    }

    FerrinAudioProcessor processor;
    double sampleRate;
    int maxBlock;
};
