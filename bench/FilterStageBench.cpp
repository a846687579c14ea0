#include "bench/BlockBench.h"
#include "engine/FilterStage.h"

namespace
{
// The engine's pre DC blocker: ninth-order Butterworth high-pass at 10 Hz. The design is done
// before timing, as the processor does it when preparing, so only the filtering is measured.
void runDcBlocker (benchmark::State& state, double sampleRate)
{
    FilterStage stage;
    stage.setType (FilterStage::butterworthHighPass);
    stage.setSampleRate (sampleRate);
    stage.setFrequency (10.0f);
    stage.setOrder (9);
    stage.applyPendingDesign();

    // Fresh noise every block, so the signal never drifts into silence or denormals.
    const auto source = BlockBench::makeSource ([] (juce::Random& random, int, int) { return random.nextFloat() * 2.0f - 1.0f; });

    BlockBench::run (state, source, [&] (const auto& context) { stage.process (context); });
}

void FilterStageDcBlockerStereo512 (benchmark::State& state)
{
    runDcBlocker (state, BlockBench::sampleRate);
}

// At 192 kHz its four second-order sections are too close to the unit circle for single
// precision and run in double precision; the first-order one stays in float.
void FilterStageDcBlockerStereo512At192k (benchmark::State& state)
{
    runDcBlocker (state, 192000.0);
}
} // namespace

BENCHMARK (FilterStageDcBlockerStereo512);
BENCHMARK (FilterStageDcBlockerStereo512At192k);
