#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

//==============================================================================
/**
    Keeps the two crossover frequencies moving together while the lock switch is on.

    When the lock parameter is reported at exactly 1.0, the distance between the normalised
    values of the high and the low crossover is recorded. From then on a value change of
    either crossover sets the other one to the new normalised value plus (low moved) or
    minus (high moved) that distance, telling the other parameter's listeners and the host,
    and a change gesture that begins or ends on one crossover begins or ends on the other.
    The distance stays fixed while the lock is engaged; any other lock value disengages it.

    The value handed to the other crossover is limited to 0..1 first, so neither the
    parameter's listeners nor the host ever hear a value outside the normalised range.

    The callbacks run on whichever thread reports the change. The two guards only stop the
    synchronous echo of this object's own changes; changes that arrive on two threads at
    once are not serialised (locking here could deadlock against the parameters' own
    listener locks). The flags are atomics so that such overlaps are at least well defined.

    The three parameters belong to the processor and must outlive this object.
*/
class FilterLock : private juce::AudioProcessorParameter::Listener
{
public:
    /** Looks the three parameters up by ID and listens to the lock, the low and the high
        parameter, in this order. The lock's present value is not read: a new object is
        always unlocked.
    */
    FilterLock (juce::AudioProcessorValueTreeState& state,
                const juce::String& lockID,
                const juce::String& lowID,
                const juce::String& highID);

    /** Stops listening to the lock, the low and the high parameter, in this order. */
    ~FilterLock() override;

private:
    //==============================================================================
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** The crossover that follows the one with the given index, or nullptr when the index
        is neither crossover's.
    */
    juce::AudioProcessorParameter* followerOf (int parameterIndex) const noexcept;

    //==============================================================================
    juce::AudioProcessorParameter* lockParam = nullptr;
    juce::AudioProcessorParameter* lowParam = nullptr;
    juce::AudioProcessorParameter* highParam = nullptr;

    std::atomic<bool> locked { false };
    std::atomic<float> distance { 0.0f };      // normalised high minus normalised low, taken on locking
    std::atomic<bool> settingValue { false };  // this object is setting the other crossover's value
    std::atomic<bool> settingGesture { false }; // this object is mirroring a gesture

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterLock)
};
