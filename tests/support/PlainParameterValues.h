#pragma once

#include "engine/FerrinAudioProcessor.h"

#include <map>
#include <stdexcept>

/** Reading and setting parameters by ID in their own units, as a host or the editor would. */
namespace PlainParameterValues
{
inline juce::RangedAudioParameter& parameter (FerrinAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.apvts.getParameter (id);

    if (p == nullptr)
        throw std::invalid_argument ("no parameter \"" + id.toStdString() + "\"");

    return *p;
}

inline float get (FerrinAudioProcessor& processor, const juce::String& id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

inline void set (FerrinAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

/** Every parameter's plain value, by ID. */
inline std::map<juce::String, float> getAll (FerrinAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());

    return values;
}
} // namespace PlainParameterValues
