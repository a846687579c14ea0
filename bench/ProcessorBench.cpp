/*
 * Times the whole processor in five parameter setups, at 48 and 192 kHz, in host blocks of 64 and
 * 512 samples. Each setup is a function that writes plain parameter values into the processor's
 * value tree state; runProcessor calls it before giving the processor its rate and block size. One
 * block of stereo noise is made once and copied into a working buffer before every processBlock,
 * so each iteration sees the same input. The time per frame and the real-time factor are reported
 * as counters.
 */
#include "engine/FerrinAudioProcessor.h"
#include "engine/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr int numChannels = 2;

using Configure = std::function<void (juce::AudioProcessorValueTreeState&)>;

/** Times the whole processor on stereo noise at the given rate, in host blocks of state.range (0)
    samples. Reports the time per sample frame and the real-time factor (seconds of audio
    processed per second of CPU time). */
void runProcessor (benchmark::State& state, double sampleRate, const Configure& configure)
{
    // The block size comes from each registration's Arg, 64 or 512.
    const auto blockSize = (int) state.range (0);

    FerrinAudioProcessor processor;
    // Parameters are set before setRateAndBufferSizeDetails and prepareToPlay, so the configured
    // values are already in place when the processor is prepared.
    configure (processor.apvts);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Seed 1 gives the same noise on every run; the 0.5 scale keeps samples within ±0.5.
    juce::Random random (1);
    juce::AudioBuffer<float> source (numChannels, blockSize), work (numChannels, blockSize);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    // processBlock takes a MIDI buffer; this one stays empty.
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // Without this copy each block would process the previous block's output.
        for (int channel = 0; channel < numChannels; ++channel)
            work.copyFrom (channel, 0, source, channel, 0, blockSize);

        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto frames = (double) state.iterations() * blockSize;
    // With kIsRate the value is divided by the measured seconds, and kInvert turns that over,
    // giving seconds × 1e9 / frames: 512000 frames in 0.01 s is about 19.5 ns per frame.
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio over measured seconds: 512000 frames at 48 kHz is about 10.67 s of audio,
    // so 0.01 s gives about 1067.
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void set (juce::AudioProcessorValueTreeState& apvts, const char* id, float plainValue)
{
    auto* parameter = apvts.getParameter (id);
    // setValueNotifyingHost takes a normalised value, so the plain value is first mapped into 0 to
    // 1 by the parameter's own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Limiter value 1 selects clipping and 0 the limiter, as in the two setups below.
const Configure singleBandClipper = [] (auto& apvts) { set (apvts, ParameterIds::limiter, 1.0f); };

const Configure singleBandLimiter = [] (auto& apvts) { set (apvts, ParameterIds::limiter, 0.0f); };

const Configure multibandClipper = [] (auto& apvts)
{
    set (apvts, ParameterIds::multiband, 1.0f);
    set (apvts, ParameterIds::limiter, 1.0f);
};

const Configure multibandLimiterBothDcBlockers = [] (auto& apvts)
{
    set (apvts, ParameterIds::multiband, 1.0f);
    set (apvts, ParameterIds::dcOffsetPre, 1.0f);
    set (apvts, ParameterIds::dcOffsetPost, 1.0f);
    set (apvts, ParameterIds::limiter, 0.0f);
};

/** Both crossovers at 10 Hz: at 192 kHz the low band's all-pass, like both DC blockers' low
    cuts, is too close to the unit circle for single precision and runs in double precision. */
const Configure multibandLowestCrossoversLimiterBothDcBlockers = [] (auto& apvts)
{
    // Reuses the multiband limiter setup, then moves both crossovers down to 10 Hz.
    multibandLimiterBothDcBlockers (apvts);
    set (apvts, ParameterIds::crossoverLow, 10.0f);
    set (apvts, ParameterIds::crossoverHigh, 10.0f);
};

void ProcessorSingleBandClipper (benchmark::State& state)              { runProcessor (state, 48000.0, singleBandClipper); }
void ProcessorSingleBandLimiter (benchmark::State& state)              { runProcessor (state, 48000.0, singleBandLimiter); }
void ProcessorMultibandClipper (benchmark::State& state)               { runProcessor (state, 48000.0, multibandClipper); }
void ProcessorMultibandLimiterBothDcBlockers (benchmark::State& state) { runProcessor (state, 48000.0, multibandLimiterBothDcBlockers); }

void ProcessorAt192kSingleBandClipper (benchmark::State& state)              { runProcessor (state, 192000.0, singleBandClipper); }
void ProcessorAt192kSingleBandLimiter (benchmark::State& state)              { runProcessor (state, 192000.0, singleBandLimiter); }
void ProcessorAt192kMultibandClipper (benchmark::State& state)               { runProcessor (state, 192000.0, multibandClipper); }
void ProcessorAt192kMultibandLimiterBothDcBlockers (benchmark::State& state) { runProcessor (state, 192000.0, multibandLimiterBothDcBlockers); }
void ProcessorAt192kMultibandLowestCrossoversLimiterBothDcBlockers (benchmark::State& state)
{
    runProcessor (state, 192000.0, multibandLowestCrossoversLimiterBothDcBlockers);
}
} // namespace

// Each setup runs at 64 and 512 samples per block.
BENCHMARK (ProcessorSingleBandClipper)->Arg (64)->Arg (512);
BENCHMARK (ProcessorSingleBandLimiter)->Arg (64)->Arg (512);
BENCHMARK (ProcessorMultibandClipper)->Arg (64)->Arg (512);
BENCHMARK (ProcessorMultibandLimiterBothDcBlockers)->Arg (64)->Arg (512);
BENCHMARK (ProcessorAt192kSingleBandClipper)->Arg (64)->Arg (512);
BENCHMARK (ProcessorAt192kSingleBandLimiter)->Arg (64)->Arg (512);
BENCHMARK (ProcessorAt192kMultibandClipper)->Arg (64)->Arg (512);
BENCHMARK (ProcessorAt192kMultibandLimiterBothDcBlockers)->Arg (64)->Arg (512);
BENCHMARK (ProcessorAt192kMultibandLowestCrossoversLimiterBothDcBlockers)->Arg (64)->Arg (512);
