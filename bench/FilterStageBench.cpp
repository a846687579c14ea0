#include "bench/BlockBench.h"
#include "engine/FilterStage.h"

namespace
{
// The engine's pre DC blocker: ninth-order Butterworth high-pass at 10 Hz. The design is done
// before timing, as the processor does it when preparing, so only the filtering is measured.
void FilterStageDcBlockerStereo512 (benchmark::State& state)
{
    FilterStage stage;
    stage.setType (FilterStage::butterworthHighPass);
    stage.setSampleRate (BlockBench::sampleRate);
    stage.setFrequency (10.0f);
    stage.setOrder (9);
    stage.applyPendingDesign();

    // Fresh noise every block, so the signal never drifts into silence or denormals.
    const auto source = BlockBench::makeSource ([] (juce::Random& random, int, int) { return random.nextFloat() * 2.0f - 1.0f; });

    BlockBench::run (state, source, [&] (const auto& context) { stage.process (context); });
}
} // namespace

BENCHMARK (FilterStageDcBlockerStereo512);
