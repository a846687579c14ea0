#include "engine/FilterLock.h"

#include <cmath>

FilterLock::FilterLock (juce::AudioProcessorValueTreeState& state,
                        const juce::String& lockID,
                        const juce::String& lowID,
                        const juce::String& highID)
    : lockParam (state.getParameter (lockID)),
      lowParam (state.getParameter (lowID)),
      highParam (state.getParameter (highID))
{
    // An ID that names no parameter leaves its pointer null: that parameter is simply never
    // heard from, so a lock without a switch never engages and a missing crossover never moves.
    for (auto* parameter : { lockParam, lowParam, highParam })
        if (parameter != nullptr)
            parameter->addListener (this);
}

FilterLock::~FilterLock()
{
    for (auto* parameter : { lockParam, lowParam, highParam })
        if (parameter != nullptr)
            parameter->removeListener (this);
}

//==============================================================================
juce::AudioProcessorParameter* FilterLock::followerOf (int parameterIndex) const noexcept
{
    if (lowParam == nullptr || highParam == nullptr)
        return nullptr;

    if (parameterIndex == lowParam->getParameterIndex())
        return highParam;

    if (parameterIndex == highParam->getParameterIndex())
        return lowParam;

    return nullptr;
}

void FilterLock::parameterValueChanged (int parameterIndex, float newValue)
{
    if (lockParam != nullptr && parameterIndex == lockParam->getParameterIndex())
    {
        // The switch's stored value decides, not the reported one; every report re-measures.
        if (lockParam->getValue() == 1.0f && lowParam != nullptr && highParam != nullptr)
        {
            distance = highParam->getValue() - lowParam->getValue();
            locked = true;
        }
        else
        {
            locked = false;
        }

        return;
    }

    if (! locked)
        return;

    auto* other = followerOf (parameterIndex);

    if (other == nullptr)
        return;

    if (settingValue) // the echo of the change made below
        return;

    const auto offset = other == highParam ? distance.load() : -distance.load();
    const auto value = juce::jlimit (0.0f, 1.0f, newValue + offset);

    if (std::isnan (value)) // a report that is no number moves nothing
        return;

    settingValue = true;
    other->setValue (value);
    other->sendValueChangedMessageToListeners (value);
    settingValue = false;
}

void FilterLock::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (! locked)
        return;

    auto* other = followerOf (parameterIndex);

    if (other == nullptr || settingGesture)
        return;

    settingGesture = true;

    if (gestureIsStarting)
        other->beginChangeGesture();
    else
        other->endChangeGesture();

    settingGesture = false;
}
