#include <benchmark/benchmark.h>

#include "engine/Limiter.h"

namespace
{
    constexpr int numChannels = 2;
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    /** Limits a stereo 512-sample block at 48 kHz, configured as the processor configures it.
        The input is copied in before every block so that each iteration sees the same signal. */
    void runLimiter (benchmark::State& state, float amplitude)
    {
        Limiter limiter;
        limiter.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
        limiter.setThreshold (0.0f);
        limiter.setAttack (10.0f);
        limiter.setRelease (10.0f);

        juce::Random random (1);
        juce::AudioBuffer<float> source (numChannels, blockSize);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (channel, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));

        juce::AudioBuffer<float> work (numChannels, blockSize);
        juce::dsp::AudioBlock<float> block (work);
        const juce::dsp::ProcessContextReplacing<float> context (block);

        for (auto _ : state)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                work.copyFrom (channel, 0, source, channel, 0, blockSize);

            limiter.process (context);
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * numChannels * blockSize);
    }

    // Below -10 dBFS: neither stage computes its power function.
    void LimiterStereoQuiet (benchmark::State& state)   { runLimiter (state, 0.25f); }

    // Full-scale noise: the envelopes sit above the first stage's threshold, one power function
    // per sample and channel; the worst case.
    void LimiterStereoLoud (benchmark::State& state)    { runLimiter (state, 1.0f); }
}

BENCHMARK (LimiterStereoQuiet);
BENCHMARK (LimiterStereoLoud);
