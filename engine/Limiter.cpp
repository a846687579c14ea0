#include "engine/Limiter.h"

#include <cmath>

void Limiter::prepare (const juce::dsp::ProcessSpec& processSpec)
{
    sampleRate = processSpec.sampleRate;

    firstStage.prepare (processSpec);
    secondStage.prepare (processSpec);

    update();
    reset();
}

void Limiter::reset()
{
    firstStage.reset();
    secondStage.reset();

    // A millisecond is long enough to avoid a click when the make-up gain changes,
    // and short enough that a threshold change is heard at once.
    outputVolume.reset (sampleRate, 0.001);
}

void Limiter::setThreshold (float decibels)
{
    thresholdDb = decibels;
    update();
}

void Limiter::setAttack (float milliseconds)
{
    attackMs = milliseconds;
    update();
}

void Limiter::setRelease (float milliseconds)
{
    releaseMs = milliseconds;
    update();
}

void Limiter::update()
{
    firstStage.setThreshold (thresholdDb - 10.0f);
    firstStage.setRatio (4.0f);
    firstStage.setAttack (attackMs);
    firstStage.setRelease (releaseMs);

    // The second stage catches what the first lets through: practically infinite
    // ratio and an attack short enough that the framework treats it as instant.
    secondStage.setThreshold (thresholdDb);
    secondStage.setRatio (1000.0f);
    secondStage.setAttack (0.001f);
    secondStage.setRelease (releaseMs);

    // A full-scale signal sits 10 dB above the 4:1 first stage's threshold and loses
    // 10 * (1 - 1/4) = 7.5 dB there; half of that, +3.75 dB (10 to the power 7.5 / 40),
    // is given back. Lowering the threshold raises the make-up gain by the same amount,
    // so the limiter's output level does not drop with it.
    const auto fixedMakeUp = (float) std::pow (10.0, 0.1875);

    outputVolume.setTargetValue (fixedMakeUp * juce::Decibels::decibelsToGain (-thresholdDb));
}

void Limiter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // The framework's stages leave a bypassed block as it is, but the gain and the clip below
    // still apply.
    if (! context.isBypassed)
        runStages (block);

    if (outputVolume.isSmoothing())
    {
        // One ramp value per sample position, shared by all channels: the channels stay
        // in step and the ramp lasts its length in samples, not samples times channels.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = outputVolume.getNextValue();

            for (size_t channel = 0; channel < numChannels; ++channel)
                block.getChannelPointer (channel)[i] *= gain;
        }
    }
    else
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), outputVolume.getTargetValue(), numSamples);
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        juce::FloatVectorOperations::clip (samples, samples, -1.0f, 1.0f, numSamples);
    }
}

void Limiter::runStages (juce::dsp::AudioBlock<float>& block) noexcept
{
    // Each stage's process() goes over one channel after the other, every sample waiting for
    // the envelope of the one before. Here both stages and both channels of a pair go side by
    // side, sample position by sample position, through the stages' own processSample: each
    // stage-channel still sees its samples in the same order, so the results are the same.
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    for (size_t first = 0; first < numChannels; first += 2)
    {
        if (first + 1 < numChannels)
        {
            auto* left = block.getChannelPointer (first);
            auto* right = block.getChannelPointer (first + 1);
            const auto l = (int) first;
            const auto r = l + 1;

            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto leftOnce = firstStage.processSample (l, left[i]);
                const auto rightOnce = firstStage.processSample (r, right[i]);
                left[i] = secondStage.processSample (l, leftOnce);
                right[i] = secondStage.processSample (r, rightOnce);
            }
        }
        else
        {
            auto* samples = block.getChannelPointer (first);

            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = secondStage.processSample ((int) first, firstStage.processSample ((int) first, samples[i]));
        }
    }
}
