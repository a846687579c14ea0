// The processor's chain against the plain chain it replaced: every output sample and every meter
// value must be bit for bit the same, whatever the settings, rate, block sizes and changes.
#include "engine/FerrinAudioProcessor.h"
#include "tests/support/ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

namespace
{
using Values = ReferenceChain::Values;
using Raw = FerrinAudioProcessor::RawValue;

// Copies the float's bit pattern into an integer. Comparing these bits tells 0.0f from -0.0f and
// one NaN from another, which == on floats cannot do.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Nine significant digits are enough to tell any two floats apart. The hex bit pattern is added so
// a failure also shows differences that decimal text hides, such as the sign of a zero.
std::string describe (float value)
{
    std::ostringstream text;
    text.precision (9);
    text << value << " (0x" << std::hex << bitsOf (value) << ")";
    return text.str();
}

/** The values the processor starts with: its parameters' defaults. */
Values defaultValues()
{
    Values values {};
    values[FerrinAudioProcessor::rawAttack] = 0.0f;
    values[FerrinAudioProcessor::rawRelease] = 30.0f;
    values[FerrinAudioProcessor::rawGain] = 0.0f;
    values[FerrinAudioProcessor::rawRange] = 99.0f;
    values[FerrinAudioProcessor::rawHardKnee] = 0.0f;
    values[FerrinAudioProcessor::rawMultiband] = 0.0f;
    values[FerrinAudioProcessor::rawCrossoverLow] = 500.0f;
    values[FerrinAudioProcessor::rawCrossoverHigh] = 5000.0f;
    values[FerrinAudioProcessor::rawDcOffsetPre] = 0.0f;
    values[FerrinAudioProcessor::rawDcOffsetPost] = 0.0f;
    values[FerrinAudioProcessor::rawLimiter] = 1.0f;
    values[FerrinAudioProcessor::rawMix] = 1.0f;
    return values;
}

/** A new value for one parameter, drawn from its range, with the exact values that select a
    shortcut (mix at 1, gain at 0 dB, range at its ends, times of 0) drawn often. */
float randomValue (juce::Random& random, Raw which)
{
    // chance (p) is true with probability p. between maps one uniform draw linearly onto [low,
    // high).
    const auto chance = [&random] (float p) { return random.nextFloat() < p; };
    const auto between = [&random] (float low, float high) { return low + (high - low) * random.nextFloat(); };

    switch (which)
    {
        case FerrinAudioProcessor::rawAttack:
        case FerrinAudioProcessor::rawRelease:
            // Attack or release: 0 exactly with chance 0.2, uniform below 5 with chance 0.8 × 0.5
            // = 0.4, and uniform below 500 with the remaining 0.4.
            return chance (0.2f) ? 0.0f : (chance (0.5f) ? between (0.0f, 5.0f) : between (0.0f, 500.0f));

        case FerrinAudioProcessor::rawGain:
            // Gain: 0 dB with chance 0.4, -70 dB with chance 0.6 × 0.1 = 0.06, and uniform between
            // them with the remaining 0.54.
            return chance (0.4f) ? 0.0f : (chance (0.1f) ? -70.0f : between (-70.0f, 0.0f));

        case FerrinAudioProcessor::rawRange:
            // Range: 0 with chance 0.15, 100 with chance 0.85 × 0.15 = 0.1275, and uniform
            // otherwise.
            return chance (0.15f) ? 0.0f : (chance (0.15f) ? 100.0f : between (0.0f, 100.0f));

        case FerrinAudioProcessor::rawCrossoverLow:
        case FerrinAudioProcessor::rawCrossoverHigh:
            // Log-uniform between 10 Hz and 20 kHz, so every octave is equally likely. Each
            // crossover is drawn on its own, so the low one can end up above the high one.
            return chance (0.1f) ? 20000.0f : (chance (0.1f) ? 10.0f : std::exp (between (std::log (10.0f), std::log (20000.0f))));

        case FerrinAudioProcessor::rawLimiter:
            // 2 reaches the processor only through its raw value: no output stage at all
            return chance (0.1f) ? 2.0f : (float) random.nextInt (2);

        case FerrinAudioProcessor::rawMix:
            // Mix: 1 with chance 0.5, 0 with chance 0.1, and uniform in [0, 1) otherwise.
            return chance (0.5f) ? 1.0f : (chance (0.2f) ? 0.0f : random.nextFloat());

        case FerrinAudioProcessor::rawHardKnee:
        case FerrinAudioProcessor::rawMultiband:
        case FerrinAudioProcessor::rawDcOffsetPre:
        case FerrinAudioProcessor::rawDcOffsetPost:
            // Switches take 0 or 1 with equal chance.
            return (float) random.nextInt (2);

        // numRawValues counts the values and is not one of them; it and any unknown index yield 0.
        case FerrinAudioProcessor::numRawValues:
        default:
            break;
    }

    return 0.0f;
}

//==============================================================================
/** One row of the settings table: where the parameters start and which of them move. */
struct Setting
{
    // The name is joined into the test name and into the random seed.
    const char* name;
    // Edits the defaults before the first block is processed.
    std::function<void (Values&)> start;
    // The parameters the test may redraw between blocks. When this is empty, the starting values
    // hold for the whole run.
    std::vector<Raw> moving;
    // 1 puts the processor into a mono layout before it is prepared.
    int channels = 2;
    // Lets Source pick its eighth kind of stretch, the huge values.
    bool extremeInput = false;
};

// The switches for multiband, limiter and both DC blockers are left out, so a row's chosen
// combination of them holds while these values move.
const std::vector<Raw> continuous { FerrinAudioProcessor::rawAttack, FerrinAudioProcessor::rawRelease,
                                    FerrinAudioProcessor::rawGain, FerrinAudioProcessor::rawRange,
                                    FerrinAudioProcessor::rawHardKnee, FerrinAudioProcessor::rawCrossoverLow,
                                    FerrinAudioProcessor::rawCrossoverHigh, FerrinAudioProcessor::rawMix };

// Every raw index from 0 up to numRawValues, in order.
std::vector<Raw> everything()
{
    std::vector<Raw> all;

    for (int i = 0; i < FerrinAudioProcessor::numRawValues; ++i)
        all.push_back ((Raw) i);

    return all;
}

void set (Values& values, Raw which, float value) { values[(size_t) which] = value; }

const std::vector<Setting>& settings()
{
    using P = FerrinAudioProcessor;

    // Static, so the table is built once. The Setting pointers that allCases stores into it then
    // stay valid for the whole test run.
    static const std::vector<Setting> table {
        { "Defaults", [] (Values&) {}, {} },
        { "SingleBandClipper", [] (Values&) {}, continuous },
        { "SingleBandLimiter", [] (Values& v) { set (v, P::rawLimiter, 0.0f); }, continuous },
        { "SingleBandNoOutputStage", [] (Values& v) { set (v, P::rawLimiter, 2.0f); }, continuous },
        { "SingleBandBothDcBlockers", [] (Values& v) { set (v, P::rawDcOffsetPre, 1.0f); set (v, P::rawDcOffsetPost, 1.0f); }, continuous },
        { "MultibandClipper", [] (Values& v) { set (v, P::rawMultiband, 1.0f); }, continuous },
        { "MultibandLimiterBothDcBlockers", [] (Values& v) { set (v, P::rawMultiband, 1.0f); set (v, P::rawLimiter, 0.0f);
                                                             set (v, P::rawDcOffsetPre, 1.0f); set (v, P::rawDcOffsetPost, 1.0f); }, continuous },
        { "MultibandPreDcOnly", [] (Values& v) { set (v, P::rawMultiband, 1.0f); set (v, P::rawDcOffsetPre, 1.0f); }, continuous },
        { "MultibandPostDcNoOutputStage", [] (Values& v) { set (v, P::rawMultiband, 1.0f); set (v, P::rawDcOffsetPost, 1.0f);
                                                           set (v, P::rawLimiter, 2.0f); }, continuous },
        { "MultibandCrossedAtTheTop", [] (Values& v) { set (v, P::rawMultiband, 1.0f); set (v, P::rawCrossoverLow, 20000.0f);
                                                       // The low crossover at 20 kHz sits above the high
                                                       // one at 300 Hz. Since nothing moves in this row,
                                                       // the crossovers stay in that reversed order
                                                       // throughout.
                                                       set (v, P::rawCrossoverHigh, 300.0f); }, {} },
        { "HalfMixGainDown", [] (Values& v) { set (v, P::rawMix, 0.5f); set (v, P::rawGain, -12.0f); set (v, P::rawLimiter, 0.0f); }, {} },
        { "EverythingMoves", [] (Values&) {}, everything() },
        { "EverythingMovesMono", [] (Values&) {}, everything(), 1 },
        { "EverythingMovesExtremeInput", [] (Values&) {}, everything(), 2, true },
    };

    return table;
}

//==============================================================================
/** How the host hands out blocks: the size it announces, and the lengths it then sends. */
struct BlockPlan
{
    const char* name;
    // Passed to prepare as the block size. nextLength may exceed it, as in LargerThanAnnounced.
    int announced;
    // Draws each block's length from the test's random stream; it may return 0.
    std::function<int (juce::Random&)> nextLength;
    bool preparesAgainHalfway = false;
    // A cap on the total frames. Blocks1 lowers it to 6000 because it makes one call per sample.
    int maxFrames = 48000;
};

const std::vector<BlockPlan>& blockPlans()
{
    // UpTo512WithEmpty sends an empty block one time in eight. LargerThanAnnounced sends a quarter
    // of its blocks at up to 4096 samples against an announced 32.
    static const std::vector<BlockPlan> table {
        { "Blocks1", 1, [] (juce::Random&) { return 1; }, false, 6000 },
        { "Blocks64", 64, [] (juce::Random&) { return 64; } },
        { "Blocks512", 512, [] (juce::Random&) { return 512; } },
        { "Blocks4096", 4096, [] (juce::Random&) { return 4096; } },
        { "UpTo512WithEmpty", 512, [] (juce::Random& r) { return r.nextInt (8) == 0 ? 0 : 1 + r.nextInt (512); } },
        { "LargerThanAnnounced", 32, [] (juce::Random& r) { return r.nextInt (4) == 0 ? 1 + r.nextInt (4096) : 1 + r.nextInt (32); } },
        { "PreparedAgainHalfway", 256, [] (juce::Random& r) { return 1 + r.nextInt (256); }, true },
    };

    return table;
}

const std::vector<double> rates { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

//==============================================================================
/** Test input: stretches of noise at many levels, sines, silence of either sign, offsets and
    tiny values; with extremes, also values near the top of the float range. */
class Source
{
public:
    // The source has a seed of its own, so its draws never interleave with the block and parameter
    // draws.
    Source (juce::int64 seed, double rate, bool extremes) : random (seed), sampleRate (rate), withExtremes (extremes) {}

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // left starts at 0, so the first sample of the first fill already starts a stretch.
            // Stretches run on across calls to fill.
            if (--left <= 0)
                startStretch();

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, next (ch));

            // Phase advances once per frame, not per channel; kind 1 offsets each channel by one
            // radian instead.
            phase += phaseStep;
        }
    }

private:
    void startStretch()
    {
        // Up to 50 ms. At 48 kHz, for example, this is 1 to 2400 samples.
        left = 1 + random.nextInt (juce::jmax (2, (int) (sampleRate * 0.05)));
        // Kind 7, the default case below, can only be drawn when extremes are on.
        kind = random.nextInt (withExtremes ? 8 : 7);
        const auto levels = std::array<float, 8> { 1.0e-7f, 1.0e-4f, 0.01f, 0.1f, 0.3f, 0.9f, 1.5f, 4.0f };
        // One of the eight levels, scaled by a factor in [0.5, 1.5).
        level = levels[(size_t) random.nextInt ((int) levels.size())] * (0.5f + random.nextFloat());
        // Frequency 20 × 1000^u Hz with u uniform in [0, 1), which is log-uniform from 20 Hz up to
        // 20 kHz, converted to radians per sample. Phase itself is never reset.
        phaseStep = 2.0 * juce::MathConstants<double>::pi * std::exp (std::log (20.0) + random.nextDouble() * std::log (1000.0)) / sampleRate;
    }

    float next (int channel)
    {
        switch (kind)
        {
            case 0:  return level * (2.0f * random.nextFloat() - 1.0f);
            case 1:  return level * (float) std::sin (phase + channel);
            case 2:  return 0.0f;
            case 3:  return -0.0f;
            // An offset at half the level, with noise of a tenth of the level on top.
            case 4:  return level * 0.5f + 0.1f * level * (2.0f * random.nextFloat() - 1.0f);
            // Noise in which about one sample in three is replaced by a zero of either sign.
            case 5:  return random.nextInt (3) == 0 ? (random.nextBool() ? 0.0f : -0.0f) : level * (2.0f * random.nextFloat() - 1.0f);
            // Magnitudes below 1e-30.
            case 6:  return (random.nextBool() ? 1.0f : -1.0f) * 1.0e-30f * random.nextFloat();
            // Magnitudes from 1e20 up to 1e38, near the top of the float range.
            default: return (random.nextBool() ? 1.0f : -1.0f) * std::pow (10.0f, 20.0f + 18.0f * random.nextFloat());
        }
    }

    juce::Random random;
    double sampleRate;
    bool withExtremes;
    int left = 0, kind = 0;
    float level = 0.0f;
    double phase = 0.0, phaseStep = 0.0;
};

//==============================================================================
struct Case
{
    const Setting* setting;
    double rate;
    const BlockPlan* plan;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;

    // 14 settings × 5 rates × 7 block plans give 490 cases.
    for (const auto& setting : settings())
        for (const auto rate : rates)
            for (const auto& plan : blockPlans())
                cases.push_back ({ &setting, rate, &plan });

    return cases;
}

class ChainMatchesReference : public testing::TestWithParam<Case> {};

TEST_P (ChainMatchesReference, EverySampleAndMeterIsExactlyTheSame)
{
    const auto& p = GetParam();
    const auto channels = p.setting->channels;

    FerrinAudioProcessor processor;

    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (processor.setBusesLayout (mono));
    }

    ReferenceChain reference;
    auto values = defaultValues();
    p.setting->start (values);

    // Stores every value into the processor's atomics; the reference instead receives the values
    // with each block.
    const auto apply = [&]
    {
        for (size_t i = 0; i < values.size(); ++i)
            processor.rawValues[i]->store (values[i]);
    };

    // Both chains are always prepared together with the same rate and block size.
    // setRateAndBufferSizeDetails runs first so the processor's reported rate and block size match
    // what prepareToPlay receives.
    const auto prepare = [&] (double rate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        reference.prepare (rate, blockSize, channels);
    };

    // The starting values are stored before preparing, so preparation sees them.
    apply();
    prepare (p.rate, p.plan->announced);

    // Long enough at every rate for the mixer's 50 ms ramps to run out and for settings to stay
    // put over many blocks, short enough to keep the whole table quick.
    const auto totalFrames = juce::jmin (p.plan->maxFrames, juce::jmax (8192, (int) (p.rate * 0.25)));
    // Each case gets its own stream, derived from the setting name, the plan name and the rate,
    // and repeatable within one build.
    const auto seed = (juce::int64) std::hash<std::string>() (std::string (p.setting->name) + p.plan->name) + (juce::int64) p.rate;
    juce::Random random (seed);
    Source source (seed + 1, p.rate, p.setting->extremeInput);
    juce::MidiBuffer midi;

    int frames = 0;
    bool preparedAgain = false;

    for (int blockIndex = 0; frames < totalFrames; ++blockIndex)
    {
        // Happens once, on the first block that starts at or past half of totalFrames. Both chains
        // switch together to the other of 48 and 44.1 kHz with blocks of 512.
        if (p.plan->preparesAgainHalfway && ! preparedAgain && frames >= totalFrames / 2)
        {
            prepare (p.rate == 48000.0 ? 44100.0 : 48000.0, 512);
            preparedAgain = true;
        }

        // The last block is cut to what remains: with 11900 of 12000 frames done, it holds at most
        // 100 samples.
        const auto length = juce::jmin (p.plan->nextLength (random), totalFrames - frames);

        // About one change every 2000 samples, so that both steady stretches and changes within
        // ramps occur.
        if (! p.setting->moving.empty() && random.nextFloat() < juce::jmax (0.002f, (float) length / 2000.0f))
        {
            // One moving parameter is picked uniformly and redrawn. The chance is the larger of
            // 0.002 and length / 2000, for example 0.256 for a block of 512. A zero-length block
            // still draws, with chance 0.002.
            const auto which = p.setting->moving[(size_t) random.nextInt ((int) p.setting->moving.size())];
            values[(size_t) which] = randomValue (random, which);
            apply();
        }

        juce::AudioBuffer<float> expected (channels, length);
        source.fill (expected);
        // Both chains work in place on identical copies of the same input.
        auto actual = expected;

        processor.processBlock (actual, midi);
        reference.process (expected, values);

        // FAIL() is fatal and returns from the test, so only the first differing sample is
        // reported.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                if (bitsOf (actual.getSample (ch, i)) != bitsOf (expected.getSample (ch, i)))
                    FAIL() << "block " << blockIndex << " (length " << length << ", from frame " << frames << "), channel " << ch
                           << ", sample " << i << ": " << describe (actual.getSample (ch, i)) << ", expected "
                           << describe (expected.getSample (ch, i));

        // Meters are compared after every block, over as many entries as the reference keeps.
        for (size_t m = 0; m < reference.meters.size(); ++m)
            if (bitsOf (processor.meterLevels[m].load()) != bitsOf (reference.meters[m]))
                FAIL() << "block " << blockIndex << ", meter " << m << ": " << describe (processor.meterLevels[m].load())
                       << ", expected " << describe (reference.meters[m]);

        frames += length;
    }

    // Up to 48 kHz every filter's float design is stable and close to its design, so the
    // reference ran none in double precision: there the processor matches the plain float chain
    // as it always has.
    if (p.rate <= 48000.0)
    {
        EXPECT_FALSE (reference.hasUsedDoublePrecision());
    }
}

// Test names read like Defaults_44100Hz_Blocks64.
INSTANTIATE_TEST_SUITE_P (Table, ChainMatchesReference, testing::ValuesIn (allCases()),
                          [] (const testing::TestParamInfo<Case>& param)
                          {
                              return std::string (param.param.setting->name) + "_" + std::to_string ((int) param.param.rate) + "Hz_"
                                     + param.param.plan->name;
                          });
} // namespace
