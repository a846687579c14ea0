#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Listens to a processor the way a plug-in wrapper does and records every parameter change
    and change gesture that would reach the host.
*/
class HostNotificationRecorder : public juce::AudioProcessorListener
{
public:
    struct Change
    {
        int index;
        float value;
    };

    struct Gesture
    {
        int index;
        bool starting;
    };

    explicit HostNotificationRecorder (juce::AudioProcessor& processorToWatch)
        : watched (processorToWatch)
    {
        watched.addListener (this);
    }

    ~HostNotificationRecorder() override
    {
        watched.removeListener (this);
    }

    void clear()
    {
        changes.clear();
        gestures.clear();
    }

    /** The values reported for one parameter, in the order they came. */
    std::vector<float> changesOf (const juce::AudioProcessorParameter& parameter) const
    {
        std::vector<float> values;

        for (const auto& change : changes)
            if (change.index == parameter.getParameterIndex())
                values.push_back (change.value);

        return values;
    }

    /** How many gestures began (starting true) or ended (false) on one parameter. */
    int countGestures (const juce::AudioProcessorParameter& parameter, bool starting) const
    {
        int count = 0;

        for (const auto& gesture : gestures)
            if (gesture.index == parameter.getParameterIndex() && gesture.starting == starting)
                ++count;

        return count;
    }

    std::vector<Change> changes;
    std::vector<Gesture> gestures;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({ index, true });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({ index, false });
    }

    juce::AudioProcessor& watched;
};
