#include "bench/BlockBench.h"
#include "engine/Limiter.h"

namespace
{
/** Limits noise of the given amplitude, with the limiter configured as the processor does it. */
void runLimiter (benchmark::State& state, float amplitude)
{
    Limiter limiter;
    limiter.prepare (BlockBench::spec());
    limiter.setThreshold (0.0f);
    limiter.setAttack (10.0f);
    limiter.setRelease (10.0f);

    const auto source = BlockBench::makeSource ([amplitude] (juce::Random& random, int, int)
    {
        return amplitude * (random.nextFloat() * 2.0f - 1.0f);
    });

    BlockBench::run (state, source, [&] (const auto& context) { limiter.process (context); });
}

// Below -10 dBFS: neither stage computes its power function.
void LimiterStereoQuiet (benchmark::State& state) { runLimiter (state, 0.25f); }

// Full-scale noise: the envelopes sit above the first stage's threshold, one power function
// per sample and channel; the worst case.
void LimiterStereoLoud (benchmark::State& state) { runLimiter (state, 1.0f); }
} // namespace

BENCHMARK (LimiterStereoQuiet);
BENCHMARK (LimiterStereoLoud);
