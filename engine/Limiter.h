#pragma once

#include <juce_dsp/juce_dsp.h>

/**
    The engine's limiting output stage: a gentle 4:1 compressor 10 dB below the
    threshold, a near brick-wall 1000:1 compressor at the threshold, a fixed make-up
    gain that gives back half of what the first stage takes off a full-scale signal
    (plus the inverse of the threshold), and finally a hard clip to -1..1 so that
    nothing the compressors let through in their attack phase can leave the plug-in
    above full scale.

    Each channel has its own envelope in both stages: the channels are not linked.
*/
class Limiter
{
public:
    Limiter() = default;

    /** Configures and clears both stages for the new rate and channel count, then applies the settings. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Clears both stages' envelopes and lets the output gain jump to its target. */
    void reset();

    /** Sets the threshold in decibels. */
    void setThreshold (float decibels);

    /** Sets the first stage's attack time in milliseconds. */
    void setAttack (float milliseconds);

    /** Sets both stages' release time in milliseconds. */
    void setRelease (float milliseconds);

    /** Pushes the present settings into both stages and the make-up gain. */
    void update();

    /** Limits the block in place: both stages sample by sample (the two stages and the channels
        side by side, exactly as each stage's own block processing would give), then the make-up
        gain and the clip. Audio thread, no allocation. A bypassed context skips the stages, as
        their own processing would, but still gets the gain and the clip. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    void runStages (juce::dsp::AudioBlock<float>& block) noexcept;

    juce::dsp::Compressor<float> firstStage;
    juce::dsp::Compressor<float> secondStage;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputVolume;
    double sampleRate = 44100.0;
    float thresholdDb = -10.0f;
    float attackMs = 2.0f;
    float releaseMs = 100.0f;
};
