#pragma once

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <functional>

/** The host block every DSP benchmark runs on: stereo, 512 samples at 48 kHz. */
namespace BlockBench
{
constexpr int numChannels = 2;
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

inline juce::dsp::ProcessSpec spec()
{
    return { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
}

/** A block filled from signal (random source, channel, sample index). */
inline juce::AudioBuffer<float> makeSource (const std::function<float (juce::Random&, int, int)>& signal)
{
    juce::Random random (1);
    juce::AudioBuffer<float> source (numChannels, blockSize);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (channel, i, signal (random, channel, i));

    return source;
}

/** Times process on the source block, copied in afresh before every block so that every
    iteration sees the same input rather than the previous output. The copy of 1024 floats is
    timed too but costs little next to the processing. Items are samples of all channels. */
template <typename Process>
void run (benchmark::State& state, const juce::AudioBuffer<float>& source, Process&& process)
{
    juce::AudioBuffer<float> work (numChannels, blockSize);
    juce::dsp::AudioBlock<float> block (work);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    for (auto _ : state)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            work.copyFrom (channel, 0, source, channel, 0, blockSize);

        process (context);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * numChannels * blockSize);
}
} // namespace BlockBench
