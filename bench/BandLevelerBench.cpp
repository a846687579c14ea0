#include "bench/BlockBench.h"
#include "engine/BandLeveler.h"

namespace
{
/** Levels the block with settings close to the processor's defaults. */
void runLeveler (benchmark::State& state, const std::function<float (juce::Random&, int, int)>& signal)
{
    BandLeveler leveler;
    leveler.prepare (BlockBench::spec());
    leveler.setAttack (0.005);
    leveler.setRelease (0.2);
    leveler.setFloorGain (0.01f);
    leveler.setKneeOn (true);

    BlockBench::run (state, BlockBench::makeSource (signal), [&] (const auto& context) { leveler.process (context); });
}

// Noise: a new peak almost every sample, so a new ramp (and its division) nearly every sample.
void BandLevelerStereoNoise (benchmark::State& state)
{
    runLeveler (state, [] (juce::Random& random, int, int) { return 0.5f * (random.nextFloat() * 2.0f - 1.0f); });
}

// A steady sine: the common case of a tonal passage.
void BandLevelerStereoSine (benchmark::State& state)
{
    runLeveler (state, [] (juce::Random&, int, int i)
    {
        return 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / BlockBench::sampleRate);
    });
}
} // namespace

BENCHMARK (BandLevelerStereoNoise);
BENCHMARK (BandLevelerStereoSine);
