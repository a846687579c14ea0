#include "engine/BandLeveler.h"

#include <limits>

namespace
{
    /** Seconds times sample rate, truncated toward zero, never below one sample.

        A NaN or a product beyond the int range has no defined conversion in C++;
        on x86 the truncating conversion yields INT_MIN there, which the one-sample
        minimum then turns into a one-sample ramp. That outcome is kept, but
        reached without the undefined conversion.
    */
    int rampLengthInSamples (double sampleRate, double seconds) noexcept
    {
        const auto samples = sampleRate * seconds;

        const auto representable = samples > (double) std::numeric_limits<int>::min() - 1.0
                                && samples < (double) std::numeric_limits<int>::max() + 1.0;

        if (! representable)
            return 1;

        return juce::jmax (1, (int) samples);
    }
}

//==============================================================================
void BandLeveler::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    // Written as "not equal" so that a NaN rate always counts as a change.
    if (processSpec.sampleRate != sampleRate)
    {
        sampleRate = processSpec.sampleRate;
        update();
    }
}

void BandLeveler::setAttack (double seconds)
{
    // The processor calls this before every block: only a real change may re-aim a ramp.
    if (seconds != attackSec)
    {
        attackSec = seconds;
        update();
    }
}

void BandLeveler::setRelease (double seconds)
{
    if (seconds != releaseSec)
    {
        releaseSec = seconds;
        update();
    }
}

void BandLeveler::setFloorGain (float linearGain)
{
    floorGain = linearGain;
}

void BandLeveler::setKneeOn (bool shouldApplyKnee)
{
    kneeOn = shouldApplyKnee;
}

void BandLeveler::update()
{
    attackSamples = rampLengthInSamples (sampleRate, attackSec);
    releaseSamples = rampLengthInSamples (sampleRate, releaseSec);
    attackReciprocal = 1.0f / (float) attackSamples;
    releaseReciprocal = 1.0f / (float) releaseSamples;

    // A ramp in progress restarts from where the envelope is now, towards the same
    // peak, with the new length; otherwise a time change would only take effect at
    // the next peak, which can be a long way off for a steady signal.
    aimRampAt (target);
}

void BandLeveler::aimRampAt (float peak) noexcept
{
    // A falling peak ramps over the release time, a rising one over the attack time;
    // a peak that equals the envelope keeps whatever ramp is running.
    if (current > peak)
    {
        countdown = releaseSamples;
        step = releaseReciprocal * (peak - current);
    }
    else if (peak > current)
    {
        countdown = attackSamples;
        step = attackReciprocal * (peak - current);
    }
}

void BandLeveler::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // A replacing context has one block for input and output: it is levelled in place.
    processSideBySide (this, &context.getOutputBlock(), 1);
}

void BandLeveler::processSideBySide (BandLeveler* levelers, const juce::dsp::AudioBlock<float>* blocks, size_t count) noexcept
{
    for (; count >= 3; count -= 3, levelers += 3, blocks += 3)
        levelTogether<3> (levelers, blocks);

    if (count == 2)
        levelTogether<2> (levelers, blocks);
    else if (count == 1)
        levelTogether<1> (levelers, blocks);
}

namespace
{
    /** What one leveler's per-sample loop reads and writes, held in locals for the length of a
        block so that the compiler can keep it in registers (the output stores are floats too,
        and would otherwise force every member to be reloaded after each one). */
    struct Envelope
    {
        float target, current, step;
        int countdown;
    };

    struct Settings
    {
        float attackReciprocal, releaseReciprocal, floorGain;
        int attackSamples, releaseSamples;
        bool kneeOn;
    };

    /** The leveler's work for one sample position: takes the detected peak, moves the envelope
        and returns the factor for every channel. The selects below compute exactly what the
        plain branches of the algorithm would (see aimRampAt); they are written without
        branches because a noisy signal makes every one of them a coin toss. */
    inline float nextFactor (Envelope& e, const Settings& s, float peak) noexcept
    {
        // Exact comparison on purpose: a NaN peak counts as new. The peak is never -0 (it is
        // the largest of absolute values, starting from +0), so storing it unconditionally
        // leaves the target's bits as the branch would.
        const auto isNewPeak = peak != e.target;
        const auto falling = isNewPeak && e.current > peak;
        const auto rising = isNewPeak && ! falling && peak > e.current;
        const auto difference = peak - e.current;

        e.step = falling ? s.releaseReciprocal * difference : (rising ? s.attackReciprocal * difference : e.step);
        e.countdown = falling ? s.releaseSamples : (rising ? s.attackSamples : e.countdown);
        e.target = peak;

        // Once a ramp has run out the envelope sits on the peak itself, so rounding in
        // the ramp's sum never lingers.
        const auto ramping = e.countdown > 0;
        const auto envelope = ramping ? e.current + e.step : peak;
        e.countdown -= ramping ? 1 : 0;
        e.current = envelope;

        auto gain = envelope == 0.0f ? 1.0f : 1.0f / envelope;

        // An upward leveler never attenuates, not even above full scale.
        if (envelope > 1.0f)
            gain = 1.0f;

        // The knee has the same absolute width at any floor, so the fade-in is equally
        // gentle whatever the range setting.
        if (s.kneeOn && s.floorGain <= envelope && envelope < s.floorGain + BandLeveler::kneeWidth)
        {
            const auto t = juce::jlimit (0.0f, 1.0f, (envelope - s.floorGain) / ((s.floorGain + BandLeveler::kneeWidth) - s.floorGain));
            gain = 1.0f + (gain - 1.0f) * t;
        }

        // Below the floor is treated as noise or silence: bringing it up to full scale
        // would only amplify hiss.
        if (s.floorGain > envelope)
            gain = 1.0f;

        return juce::jmax (1.0f, gain);
    }

    /** One detector for all channels: the loudest one sets the gain for every channel.
        Written as "greater than" so that a NaN sample cannot raise the peak. */
    inline float peakAt (float* const* channels, size_t numChannels, size_t i) noexcept
    {
        auto peak = 0.0f;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto magnitude = std::abs (channels[channel][i]);
            peak = magnitude > peak ? magnitude : peak;
        }

        return peak;
    }
}

template <size_t numLevelers>
void BandLeveler::levelTogether (BandLeveler* levelers, const juce::dsp::AudioBlock<float>* blocks) noexcept
{
    constexpr size_t maxChannels = 2;

    const auto numSamples = blocks[0].getNumSamples();
    Envelope envelopes[numLevelers];
    Settings settings[numLevelers];
    float* channels[numLevelers][maxChannels] {};
    size_t numChannels[numLevelers];
    bool allStereo = true;

    for (size_t k = 0; k < numLevelers; ++k)
    {
        const auto& l = levelers[k];
        envelopes[k] = { l.target, l.current, l.step, l.countdown };
        settings[k] = { l.attackReciprocal, l.releaseReciprocal, l.floorGain, l.attackSamples, l.releaseSamples, l.kneeOn };
        numChannels[k] = blocks[k].getNumChannels();
        allStereo = allStereo && numChannels[k] == 2;

        jassert (blocks[k].getNumSamples() == numSamples);

        for (size_t channel = 0; channel < juce::jmin (maxChannels, numChannels[k]); ++channel)
            channels[k][channel] = blocks[k].getChannelPointer (channel);
    }

    if (allStereo)
    {
        // The usual case, spelt out so that the compiler can keep everything in registers.
        for (size_t i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numLevelers; ++k)
            {
                auto* left = channels[k][0];
                auto* right = channels[k][1];
                const auto factor = nextFactor (envelopes[k], settings[k], peakAt (channels[k], 2, i));
                left[i] = left[i] * factor;
                right[i] = right[i] * factor;
            }
        }
    }
    else
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            for (size_t k = 0; k < numLevelers; ++k)
            {
                const auto& block = blocks[k];
                auto peak = 0.0f;

                for (size_t channel = 0; channel < numChannels[k]; ++channel)
                {
                    const auto magnitude = std::abs (block.getChannelPointer (channel)[i]);
                    peak = magnitude > peak ? magnitude : peak;
                }

                const auto factor = nextFactor (envelopes[k], settings[k], peak);

                for (size_t channel = 0; channel < numChannels[k]; ++channel)
                    block.getChannelPointer (channel)[i] = block.getChannelPointer (channel)[i] * factor;
            }
        }
    }

    for (size_t k = 0; k < numLevelers; ++k)
    {
        auto& l = levelers[k];
        l.target = envelopes[k].target;
        l.current = envelopes[k].current;
        l.step = envelopes[k].step;
        l.countdown = envelopes[k].countdown;
    }
}
