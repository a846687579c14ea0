#pragma once

#include <juce_dsp/juce_dsp.h>

#include <limits>

/**
    An upward leveler: follows the peak envelope of its input and multiplies the
    signal by the inverse of that envelope, so that everything whose envelope lies
    between the floor and full scale comes out with its envelope at full scale.

    The envelope is not an exponential follower: every new peak starts a straight
    ramp from the present envelope value towards that peak, lasting the attack time
    when the peak is higher and the release time when it is lower. All channels of a
    block share one envelope (the detector takes the loudest channel at each sample)
    and receive the same gain, so the stereo image is never shifted.

    Nothing is ever attenuated; signals below the floor pass unchanged, and an
    optional soft knee fades the gain in over a narrow band just above the floor.

    The processor holds these by value and calls the setters before every block, so
    everything here is cheap and allocation-free. Call everything from one thread (the audio
    thread once prepared). A NaN sample never raises the detected peak, but its channel's
    output stays NaN.
*/
class BandLeveler
{
public:
    BandLeveler() = default;

    /** Takes the sample rate; the ramp lengths are recomputed only if it changed. */
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    /** Sets the length of a rising ramp, in seconds. */
    void setAttack (double seconds);

    /** Sets the length of a falling ramp, in seconds. */
    void setRelease (double seconds);

    /** Sets the floor as a linear amplitude: envelopes below it are left alone. */
    void setFloorGain (float linearGain);

    /** Switches the soft knee at the floor on or off. */
    void setKneeOn (bool shouldApplyKnee);

    /** Recomputes the ramp lengths and re-aims a ramp that is running. */
    void update();

    /** Levels the block in place. The context's bypass flag is deliberately ignored:
        the processor decides itself whether a band runs at all. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Levels count blocks in place, block i with levelers[i], going through all of them sample
        position by sample position rather than one block after the other. Each block comes out
        exactly as levelers[i].process() would leave it; the envelopes are independent, so
        following them side by side lets the processor work on several at once. The blocks must
        have the same length.
    */
    static void processSideBySide (BandLeveler* levelers, const juce::dsp::AudioBlock<float>* blocks, size_t count) noexcept;

    /** Width of the soft knee above the floor, as an absolute linear amplitude. */
    static constexpr float kneeWidth = 0.002f;

private:
    /** Starts a ramp from the present envelope towards the peak, over the attack or release length. */
    void aimRampAt (float peak) noexcept;

    template <size_t numLevelers>
    static void levelTogether (BandLeveler* levelers, const juce::dsp::AudioBlock<float>* blocks) noexcept;

    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int attackSamples = 0;
    int releaseSamples = 0;
    // 1 / attackSamples and 1 / releaseSamples as the ramp's step uses them, worked out when the
    // lengths change rather than for every new peak (infinite while the lengths are still 0)
    float attackReciprocal = std::numeric_limits<float>::infinity();
    float releaseReciprocal = std::numeric_limits<float>::infinity();
    double sampleRate = 0.0;
    double attackSec = 0.0;
    double releaseSec = 0.0;
    float floorGain = 0.0f;
    bool kneeOn = true;
};
