#include "engine/FilterStage.h"

#include <benchmark/benchmark.h>

namespace
{
// The engine's pre DC blocker on a stereo host block: ninth-order Butterworth high-pass at
// 10 Hz, 48 kHz, 512 samples. The design is done before timing, as prepareToPlay does it,
// so only the per-sample filtering is measured. Items are samples of all channels.
void FilterStageDcBlockerStereo512 (benchmark::State& state)
{
    constexpr int numChannels = 2;
    constexpr int blockSize = 512;

    FilterStage stage;
    stage.setType (FilterStage::butterworthHighPass);
    stage.setSampleRate (48000.0);
    stage.setFrequency (10.0f);
    stage.setOrder (9);
    stage.applyPendingDesign();

    juce::AudioBuffer<float> source (numChannels, blockSize);
    juce::Random random (1234);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (auto _ : state)
    {
        // Fresh input every block, so the signal never drifts into silence or denormals;
        // copying 1024 floats costs little next to the filtering.
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, source, channel, 0, blockSize);

        juce::dsp::AudioBlock<float> block (buffer);
        stage.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * numChannels * blockSize);
}

BENCHMARK (FilterStageDcBlockerStereo512);
} // namespace
