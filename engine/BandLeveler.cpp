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
        step = (1.0f / (float) releaseSamples) * (peak - current);
    }
    else if (peak > current)
    {
        countdown = attackSamples;
        step = (1.0f / (float) attackSamples) * (peak - current);
    }
}

void BandLeveler::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& inputBlock = context.getInputBlock();
    auto& outputBlock = context.getOutputBlock();

    const auto numChannels = outputBlock.getNumChannels();
    const auto numSamples = outputBlock.getNumSamples();

    jassert (inputBlock.getNumChannels() == numChannels);
    jassert (inputBlock.getNumSamples() == numSamples);

    for (size_t i = 0; i < numSamples; ++i)
    {
        // One detector for all channels: the loudest one sets the gain for every channel.
        // Written as "greater than" so that a NaN sample cannot raise the peak.
        auto peak = 0.0f;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto magnitude = std::abs (inputBlock.getChannelPointer (channel)[i]);

            if (magnitude > peak)
                peak = magnitude;
        }

        if (peak != target)
        {
            aimRampAt (peak);
            target = peak;
        }

        // Once a ramp has run out the envelope sits on the peak itself, so rounding in
        // the ramp's sum never lingers.
        float envelope;

        if (countdown > 0)
        {
            envelope = current + step;
            --countdown;
        }
        else
        {
            envelope = peak;
        }

        current = envelope;

        auto gain = envelope == 0.0f ? 1.0f : 1.0f / envelope;

        // An upward leveler never attenuates, not even above full scale.
        if (envelope > 1.0f)
            gain = 1.0f;

        // The knee has the same absolute width at any floor, so the fade-in is equally
        // gentle whatever the range setting.
        if (kneeOn && floorGain <= envelope && envelope < floorGain + kneeWidth)
        {
            const auto t = juce::jlimit (0.0f, 1.0f, (envelope - floorGain) / ((floorGain + kneeWidth) - floorGain));
            gain = 1.0f + (gain - 1.0f) * t;
        }

        // Below the floor is treated as noise or silence: bringing it up to full scale
        // would only amplify hiss.
        if (floorGain > envelope)
            gain = 1.0f;

        const auto factor = juce::jmax (1.0f, gain);

        for (size_t channel = 0; channel < numChannels; ++channel)
            outputBlock.getChannelPointer (channel)[i] = inputBlock.getChannelPointer (channel)[i] * factor;
    }
}
