#include <benchmark/benchmark.h>

#include "engine/BandLeveler.h"

namespace
{
    constexpr int numChannels = 2;
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    /** Levels a stereo 512-sample block at 48 kHz with the processor's default-like settings.
        The input is copied in before every block so that each iteration sees the same signal,
        not the previous iteration's output. */
    void runLeveler (benchmark::State& state, float (*signal) (juce::Random&, int))
    {
        BandLeveler leveler;
        leveler.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
        leveler.setAttack (0.005);
        leveler.setRelease (0.2);
        leveler.setFloorGain (0.01f);
        leveler.setKneeOn (true);

        juce::Random random (1);
        juce::AudioBuffer<float> source (numChannels, blockSize);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (channel, i, signal (random, i));

        juce::AudioBuffer<float> work (numChannels, blockSize);
        juce::dsp::AudioBlock<float> block (work);
        const juce::dsp::ProcessContextReplacing<float> context (block);

        for (auto _ : state)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                work.copyFrom (channel, 0, source, channel, 0, blockSize);

            leveler.process (context);
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * numChannels * blockSize);
    }

    // Noise: a new peak almost every sample, so a new ramp (and its division) nearly every sample.
    void BandLevelerStereoNoise (benchmark::State& state)
    {
        runLeveler (state, [] (juce::Random& random, int) { return 0.5f * (random.nextFloat() * 2.0f - 1.0f); });
    }

    // A steady sine: the common case of a tonal passage.
    void BandLevelerStereoSine (benchmark::State& state)
    {
        runLeveler (state, [] (juce::Random&, int i)
        {
            return 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / sampleRate);
        });
    }
}

BENCHMARK (BandLevelerStereoNoise);
BENCHMARK (BandLevelerStereoSine);
