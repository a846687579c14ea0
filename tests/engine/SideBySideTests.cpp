// The loops that run filters, levelers and compressor stages side by side give, bit for bit,
// what the framework's own block processing (or the plain per-sample loops they replaced) give.
#include "engine/BandLeveler.h"
#include "engine/FilterStage.h"
#include "engine/Limiter.h"
#include "engine/SideBySide.h"
#include "tests/support/ReferenceChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

namespace
{
using SideBySide::IirDuplicator;
using SideBySide::LinkwitzRiley;
using LinkwitzRileyType = juce::dsp::LinkwitzRileyFilterType;
using Replacing = juce::dsp::ProcessContextReplacing<float>;
using NonReplacing = juce::dsp::ProcessContextNonReplacing<float>;

// Compares floats by their bit patterns rather than by ==, so +0 and -0 count as different and a
// NaN matches only a NaN with the same bits; memcpy reads the bytes without breaking the aliasing
// rules that a pointer cast would.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** Fails at the first sample whose bits differ. */
void expectSameBits (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, const std::string& what)
{
    // ASSERT_EQ returns only from this helper, not from the calling test, so callers check
    // HasFatalFailure() afterwards to stop.
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels()) << what;
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what;

    // Channel-major scan; the first differing sample ends the helper, so each failure reports a
    // single position.
    for (int ch = 0; ch < actual.getNumChannels(); ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (bitsOf (actual.getSample (ch, i)), bitsOf (expected.getSample (ch, i)))
                << what << ": channel " << ch << ", sample " << i << ": " << actual.getSample (ch, i) << " vs " << expected.getSample (ch, i);
}

/** Noise at a level that changes from block to block, with stretches of silence of either sign
    and now and then samples so small that filter memories come near the rounding to zero. */
juce::AudioBuffer<float> testSignal (juce::Random& random, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // kind 0 gives a block of +0, kind 1 a block of -0, and kinds 2 to 4 give noise, so three
    // blocks in five carry signal.
    const auto kind = random.nextInt (5);
    // The level is 10^(-8 + 9u) for u in [0, 1), which runs from 1e-8 up to just under 10; u = 0.5
    // gives 10^-3.5, about 3.2e-4.
    const auto level = std::pow (10.0f, -8.0f + 9.0f * random.nextFloat());

    // Every channel shares one level, but each sample is its own uniform draw in [-level, level).
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, kind == 0 ? 0.0f
                                   : kind == 1 ? -0.0f
                                   : level * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

// Block lengths mix three regimes, chosen a quarter, a quarter and half of the time.
int blockLength (juce::Random& random)
{
    const auto kind = random.nextInt (4);
    // kind 0 returns 0 to 2, so empty blocks occur; kind 1 returns 1 to 16; kinds 2 and 3 return 1
    // to 700.
    return kind == 0 ? random.nextInt (3) : (kind == 1 ? 1 + random.nextInt (16) : 1 + random.nextInt (700));
}

//==============================================================================
struct StageSettings
{
    // The type is a plain int, so the table can also pass a bare number that names no FilterStage
    // constant.
    int type;
    int order;
    float frequency;
    // q and gain default to 1, so table entries given with three values use these.
    float q = 1.0f;
    float gain = 1.0f;
};

// Builds the settings part of the failure message, so a mismatch names the case that produced it.
std::string describe (const StageSettings& s)
{
    std::ostringstream text;
    text << "type " << s.type << ", order " << s.order << ", " << s.frequency << " Hz, Q " << s.q << ", gain " << s.gain;
    return text.str();
}

// Both stages get the same setter calls in the same order, so any difference in output comes from
// processing and not from setup.
void configure (FilterStage& stage, const StageSettings& s, double sampleRate)
{
    stage.setType (s.type);
    stage.setSampleRate (sampleRate);
    stage.setFrequency (s.frequency);
    stage.setOrder (s.order);
    stage.setQ (s.q);
    stage.setGain (s.gain);
}

/** The stage's block processing as it was: each channel in turn through processSample. */
void processChannelByChannel (FilterStage& stage, juce::AudioBuffer<float>& buffer)
{
    // The reference runs each channel's whole block before the next channel, passing the channel
    // index so that processSample uses that channel's own filter memory.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, stage.processSample (ch, buffer.getSample (ch, i)));
}
} // namespace

//==============================================================================
TEST (SideBySideFilterStage, EveryTypeAndOrderFiltersAsItsSamplesDo)
{
    std::vector<StageSettings> table;

    // Orders 0 to 12, with 6 and 7 skipped, paired with each of the three types below.
    for (const auto order : { 0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12 })
    {
        table.push_back ({ FilterStage::allPass, order, 1000.0f, 0.7f });
        table.push_back ({ FilterStage::butterworthHighPass, order, 10.0f });
        table.push_back ({ FilterStage::butterworthLowPass, order, 3000.0f });
    }

    // Type none is given a nonzero order, so that combination is also checked to match.
    table.push_back ({ FilterStage::none, 9, 10.0f });
    table.push_back ({ FilterStage::bandPass, 1, 500.0f, 2.0f });
    table.push_back ({ FilterStage::highShelf, 1, 4000.0f, 0.7f, 2.0f });
    table.push_back ({ FilterStage::lowShelf, 1, 100.0f, 0.7f, 0.5f });
    table.push_back ({ FilterStage::peak, 1, 1000.0f, 1.0f, 1.0f });
    // Two peak entries, one with gain 1 and one with gain 3, so the peak type is run at both
    // settings.
    table.push_back ({ FilterStage::peak, 1, 1000.0f, 1.0f, 3.0f });
    table.push_back ({ FilterStage::notch, 1, 50.0f, 5.0f });
    table.push_back ({ 9, 1, 50.0f });

    for (const auto numChannels : { 1, 2, 3 })
    {
        for (const auto& settings : table)
        {
            // Each case starts from fresh stages. The seed mixes type, order and channel count, so
            // type 9, order 1 and 2 channels seed 9012, and a failing case replays exactly.
            FilterStage sideBySide, plain;
            juce::Random random (settings.type * 1000 + settings.order * 10 + numChannels);

            // Iterating over the two addresses gives both stages identical settings.
            for (auto* stage : { &sideBySide, &plain })
                configure (*stage, settings, 48000.0);

            for (int block = 0; block < 30; ++block)
            {
                // now and then a new frequency (memories kept) or a new order (memories cleared)
                if (block == 10 || block == 20)
                {
                    // Both changes start from the unchanged settings, so block 20 runs at 1.5
                    // times the table frequency, not 2.25 times. The failure message still
                    // describes the table entry.
                    auto moved = settings;
                    moved.frequency *= 1.5f;
                    moved.order += block == 20 ? 1 : 0;

                    for (auto* stage : { &sideBySide, &plain })
                        configure (*stage, moved, 48000.0);
                }

                // The reference and the side-by-side copy start from the same input; the length
                // may be zero.
                auto expected = testSignal (random, numChannels, blockLength (random));
                auto actual = expected;

                // The block wraps the buffer's memory, so process writes its result straight into
                // actual.
                juce::dsp::AudioBlock<float> audio (actual);
                sideBySide.process (Replacing (audio));
                processChannelByChannel (plain, expected);

                expectSameBits (actual, expected, describe (settings) + ", " + std::to_string (numChannels) + " channels, block " + std::to_string (block));

                // Ends the whole test at the first mismatch instead of reporting every later
                // block.
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

//==============================================================================
TEST (SideBySideDuplicator, FiltersEveryChannelAsTheDuplicatorDoes)
{
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;

    // Each design writes the duplicator's shared coefficient state before prepare. The third-order
    // entry passes four numerator and four denominator values. The "default (silent)" entry keeps
    // whatever state the duplicator is built with.
    const std::vector<std::pair<const char*, std::function<void (IirDuplicator&)>>> designs {
        { "high-pass", [] (IirDuplicator& d) { *d.state = Coefficients::makeHighPass (48000.0, 10.0f); } },
        { "all-pass", [] (IirDuplicator& d) { *d.state = Coefficients::makeAllPass (44100.0, 15000.0f); } },
        { "first order", [] (IirDuplicator& d) { *d.state = Coefficients::makeFirstOrderLowPass (48000.0, 300.0f); } },
        { "third order", [] (IirDuplicator& d) { *d.state = juce::dsp::IIR::Coefficients<float> (0.1f, 0.2f, 0.3f, 0.4f, 1.0f, -0.5f, 0.2f, -0.1f); } },
        { "default (silent)", [] (IirDuplicator&) {} },
    };

    for (const auto& [name, design] : designs)
    {
        for (const auto numChannels : { 1, 2, 3, 4 })
        {
            IirDuplicator sideBySide, framework;
            // The seed depends only on the channel count, so every design sees the same sequence
            // of signals and block lengths for a given count.
            juce::Random random (numChannels);

            for (auto* duplicator : { &sideBySide, &framework })
            {
                design (*duplicator);
                // Both are prepared with the same spec, so each holds one filter per channel of
                // the test signal.
                duplicator->prepare ({ 48000.0, 512, (juce::uint32) numChannels });
            }

            for (int block = 0; block < 30; ++block)
            {
                auto expected = testSignal (random, numChannels, blockLength (random));
                auto actual = expected;

                juce::dsp::AudioBlock<float> actualBlock (actual), expectedBlock (expected);
                // The free function and the duplicator's own replacing process receive copies of
                // the same input.
                SideBySide::process (sideBySide, actualBlock);
                framework.process (Replacing (expectedBlock));

                expectSameBits (actual, expected, std::string (name) + ", " + std::to_string (numChannels) + " channels, block " + std::to_string (block));

                if (HasFatalFailure())
                    return;
            }
        }
    }
}

//==============================================================================
namespace
{
/** Four crossover filters and an all-pass, prepared alike. */
struct CrossoverSet
{
    // Four Linkwitz-Riley filters and one all-pass duplicator, used to build the three bands.
    LinkwitzRiley firstLowPass, firstHighPass, secondHighPass, secondLowPass;
    IirDuplicator lowAllPass;

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        for (auto* f : filters())
            f->prepare (spec);

        lowAllPass.prepare (spec);
    }

    // Returns the filters in a fixed order; index i of the type array in configure belongs to the
    // i-th filter here.
    std::array<LinkwitzRiley*, 4> filters() { return { &firstLowPass, &firstHighPass, &secondHighPass, &secondLowPass }; }

    void configure (const std::array<LinkwitzRileyType, 4>& types, float first, float second, double sampleRate)
    {
        // The first two filters share the lower crossover and the last two share the upper one.
        const std::array<float, 4> cutoffs { first, first, second, second };

        for (size_t i = 0; i < 4; ++i)
        {
            filters()[i]->setType (types[i]);
            filters()[i]->setCutoffFrequency (cutoffs[i]);
        }

        *lowAllPass.state = juce::dsp::IIR::ArrayCoefficients<float>::makeAllPass (sampleRate, second);
    }

    /** The crossover as the chain ran it before: every filter over the whole block in turn. */
    void splitAsTheFrameworkDoes (juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& low,
                                  juce::dsp::AudioBlock<float>& mid, juce::dsp::AudioBlock<float>& high)
    {
        // The low band is the first low-pass of the input, then the all-pass applied in place.
        firstLowPass.process (NonReplacing (input, low));
        lowAllPass.process (Replacing (low));
        firstHighPass.process (NonReplacing (input, mid));
        // The high band must be taken from the mid band before the next line overwrites that band
        // in place. Swapping these two lines would feed the high-pass an already low-passed
        // signal.
        secondHighPass.process (NonReplacing (mid, high));
        // The input is only ever read, through non-replacing contexts, so it is left unchanged;
        // the test checks the side-by-side split against that.
        secondLowPass.process (Replacing (mid));
    }
};
} // namespace

TEST (SideBySideCrossover, SplitsAsTheFiltersDoOneAfterTheOther)
{
    using T = LinkwitzRileyType;
    // The rows beyond the first swap, repeat or replace filter types, so that combinations the
    // chain does not use are also checked to match.
    const std::vector<std::array<T, 4>> typeTable {
        { T::lowpass, T::highpass, T::highpass, T::lowpass },   // the chain's
        { T::highpass, T::lowpass, T::lowpass, T::highpass },
        { T::lowpass, T::lowpass, T::lowpass, T::lowpass },
        { T::allpass, T::highpass, T::highpass, T::lowpass },   // not paired: one channel at a time
        { T::lowpass, T::highpass, T::allpass, T::allpass },
    };

    for (const auto rate : { 22050.0, 48000.0, 192000.0 })
    {
        for (const auto& types : typeTable)
        {
            for (const auto numChannels : { 1, 2, 3 })
            {
                // Fresh sets for each case. The seed adds the channel count to the rate, so 48 kHz
                // with 2 channels seeds 48002.
                CrossoverSet sideBySide, framework;
                const juce::dsp::ProcessSpec spec { rate, 512, (juce::uint32) numChannels };
                sideBySide.prepare (spec);
                framework.prepare (spec);
                juce::Random random ((juce::int64) rate + numChannels);

                for (int block = 0; block < 30; ++block)
                {
                    // crossovers moving between blocks, up to just below half the rate
                    const auto first = 10.0f + (float) (rate * 0.49 - 10.0) * random.nextFloat() * random.nextFloat();
                    // The first crossover is skewed toward low values by the product of two
                    // uniforms. The second crossover is 1 to 11 times the first, capped at 0.49 of
                    // the rate: at 48 kHz, a first of 1000 Hz and a draw of 0.5 give 6000 Hz,
                    // while anything above 23520 Hz is capped.
                    const auto second = juce::jmin ((float) (rate * 0.49), first * (1.0f + 10.0f * random.nextFloat()));
                    // Both sets are reconfigured every block, so cutoffs change while the filter
                    // memories carry over.
                    sideBySide.configure (types, first, second, rate);
                    framework.configure (types, first, second, rate);

                    // jmax turns a drawn length of 0 into 1, so this test never sees an empty
                    // block.
                    const auto length = juce::jmax (1, blockLength (random));
                    auto input = testSignal (random, numChannels, length);
                    auto inputCopy = input;
                    // Row 0 collects the side-by-side bands and row 1 the framework's, each band
                    // sized like the input.
                    juce::AudioBuffer<float> bands[2][3];

                    for (auto& set : bands)
                        for (auto& band : set)
                            band.setSize (numChannels, length);

                    juce::dsp::AudioBlock<float> in (input), inCopy (inputCopy);
                    // The blocks wrap the band buffers, so the split's output lands in bands.
                    juce::dsp::AudioBlock<float> a[3] { bands[0][0], bands[0][1], bands[0][2] };
                    juce::dsp::AudioBlock<float> b[3] { bands[1][0], bands[1][1], bands[1][2] };

                    // The aggregate refers to the side-by-side set's own filters in the same order
                    // that the framework path uses them. The all-pass is passed by address.
                    SideBySide::Crossover crossover { sideBySide.firstLowPass, sideBySide.firstHighPass, sideBySide.secondHighPass,
                                                      sideBySide.secondLowPass, &sideBySide.lowAllPass };
                    SideBySide::split (crossover, in, a[0], a[1], a[2]);
                    framework.splitAsTheFrameworkDoes (inCopy, b[0], b[1], b[2]);

                    // The four types are written as their integer values run together, after the
                    // rate.
                    const auto what = "rate " + std::to_string ((int) rate) + ", types " + std::to_string ((int) types[0]) + std::to_string ((int) types[1])
                                    + std::to_string ((int) types[2]) + std::to_string ((int) types[3]) + ", " + std::to_string (numChannels)
                                    + " channels, block " + std::to_string (block);

                    for (size_t band = 0; band < 3; ++band)
                        expectSameBits (bands[0][band], bands[1][band], what + ", band " + std::to_string (band));

                    // Both copies of the input must still be equal after the split.
                    expectSameBits (input, inputCopy, what + ", input left alone");

                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}

//==============================================================================
TEST (SideBySideLevelers, LevelAsThePlainLevelerDoes)
{
    for (const auto numChannels : { 1, 2, 3 })
    {
        for (const auto count : { 1, 2, 3, 4, 7 })
        {
            // One BandLeveler and one reference leveler for each slot, all prepared alike.
            std::vector<BandLeveler> levelers ((size_t) count);
            std::vector<ReferenceChain::Leveler> plain ((size_t) count);
            // The seed combines channel count and leveler count, so 2 channels with 7 levelers
            // seed 207.
            juce::Random random (numChannels * 100 + count);

            for (size_t k = 0; k < (size_t) count; ++k)
            {
                levelers[k].prepare ({ 44100.0, 512, (juce::uint32) numChannels });
                plain[k].prepare ({ 44100.0, 512, (juce::uint32) numChannels });
            }

            for (int block = 0; block < 40; ++block)
            {
                // Every leveler in a block gets the same length, which may be zero.
                const auto length = blockLength (random);
                std::vector<juce::AudioBuffer<float>> actual, expected;
                std::vector<juce::dsp::AudioBlock<float>> blocks;

                for (size_t k = 0; k < (size_t) count; ++k)
                {
                    // settings move between blocks, alike for the pair but different per leveler
                    if (random.nextInt (3) == 0)
                    {
                        // Attack is 0 a quarter of the time, else uniform in [0, 0.05). Release is
                        // 0 a quarter of the time, else in [0, 0.2). The floor gain is 0 one time
                        // in five, else 10^(-5u) in (1e-5, 1].
                        const auto attack = random.nextInt (4) == 0 ? 0.0 : 0.05 * random.nextDouble();
                        const auto release = random.nextInt (4) == 0 ? 0.0 : 0.2 * random.nextDouble();
                        const auto floor = random.nextInt (5) == 0 ? 0.0f : std::pow (10.0f, -5.0f * random.nextFloat());
                        const auto knee = random.nextBool();

                        // Identical values go to both members of the pair, in the same order.
                        levelers[k].setAttack (attack);
                        levelers[k].setRelease (release);
                        levelers[k].setFloorGain (floor);
                        levelers[k].setKneeOn (knee);
                        plain[k].setAttack (attack);
                        plain[k].setRelease (release);
                        plain[k].setFloorGain (floor);
                        plain[k].setKneeOn (knee);
                    }

                    // Each leveler gets its own signal; actual receives a copy.
                    expected.push_back (testSignal (random, numChannels, length));
                    actual.push_back (expected.back());
                }

                // The blocks are made only once actual has stopped growing, so no later push_back
                // can reallocate a buffer that a block points into.
                for (auto& buffer : actual)
                    blocks.emplace_back (buffer);

                // The k-th block pairs with the k-th leveler; the comparison below checks that
                // pairing against the reference run one leveler at a time.
                BandLeveler::processSideBySide (levelers.data(), blocks.data(), (size_t) count);

                for (size_t k = 0; k < (size_t) count; ++k)
                {
                    juce::dsp::AudioBlock<float> audio (expected[k]);
                    plain[k].process (Replacing (audio));
                    expectSameBits (actual[k], expected[k], std::to_string (numChannels) + " channels, " + std::to_string (count)
                                                                + " levelers, block " + std::to_string (block) + ", leveler " + std::to_string (k));
                }

                if (HasFatalFailure())
                    return;
            }
        }
    }
}

//==============================================================================
TEST (SideBySideLimiter, LimitsAsThePlainLimiterDoes)
{
    for (const auto numChannels : { 1, 2, 3 })
    {
        // One limiter pair per channel count, run for 60 blocks, so state and settings carry
        // across the whole run.
        Limiter limiter;
        ReferenceChain::Limiter plain;
        juce::Random random (numChannels);
        const juce::dsp::ProcessSpec spec { 48000.0, 512, (juce::uint32) numChannels };

        limiter.prepare (spec);
        plain.prepare (spec);

        for (int block = 0; block < 60; ++block)
        {
            // About one block in five draws new settings: threshold in (-20, 0], attack in [0, 20)
            // and release in [0, 200).
            if (random.nextInt (5) == 0)
            {
                const auto threshold = -20.0f * random.nextFloat();
                const auto attack = 20.0f * random.nextFloat();
                const auto release = 200.0f * random.nextFloat();
                limiter.setThreshold (threshold);
                limiter.setAttack (attack);
                limiter.setRelease (release);
                plain.setThreshold (threshold);
                plain.setAttack (attack);
                plain.setRelease (release);
            }

            auto expected = testSignal (random, numChannels, blockLength (random));
            expected.applyGain (random.nextBool() ? 1.0f : 1.0e7f); // loud blocks too, well above every threshold
            auto actual = expected;

            juce::dsp::AudioBlock<float> actualBlock (actual), expectedBlock (expected);
            // Named contexts are used so that isBypassed can be set; both get the same flag, true
            // about one block in six.
            Replacing actualContext (actualBlock), expectedContext (expectedBlock);
            actualContext.isBypassed = expectedContext.isBypassed = random.nextInt (6) == 0;

            limiter.process (actualContext);
            plain.process (expectedContext);

            // Bypassed blocks are compared too, so the two limiters must also agree when bypassed.
            expectSameBits (actual, expected, std::to_string (numChannels) + " channels, block " + std::to_string (block));

            if (HasFatalFailure())
                return;
        }
    }
}
