/*
 * Stores named sets of parameter values and applies them to the processor's state. A Preset keys
 * each value by parameter ID in a var, and applyTo picks the conversion by the var's kind checked
 * against the parameter's class. PresetList owns the presets, records the first from the
 * parameters' current values, and recalls by index with the crossover lock suspended; its popup
 * menu reaches recall through a weak reference.
 */
#include "engine/PresetList.h"
#include "engine/FilterLock.h"

#include <cmath>

namespace
{
/** A plain value set on a ranged parameter: limited to its range, then normalised. */
void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    // convertTo0to1 clamps before normalising, so an out-of-range value lands on the nearer end;
    // under the crossover's skewed range 500 Hz becomes 0.5.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}
} // namespace

//==============================================================================
Preset::Preset (const juce::String& presetName)
    : name (presetName)
{
}

Preset::Preset (const Preset& other, const juce::String& presetName)
    : name (presetName)
{
    // Copied entry by entry, so each preset has its own map and later set calls on one leave the
    // other as it is.
    for (juce::HashMap<juce::String, juce::var>::Iterator entry (other.values); entry.next();)
        values.set (entry.getKey(), entry.getValue());
}

Preset& Preset::set (const juce::String& parameterID, const juce::var& value)
{
    values.set (parameterID, value);
    return *this;
}

void Preset::applyTo (juce::AudioProcessorValueTreeState& state) const
{
    for (juce::HashMap<juce::String, juce::var>::Iterator entry (values); entry.next();)
    {
        auto* parameter = state.getParameter (entry.getKey());

        if (parameter == nullptr)
            continue;

        const auto& value = entry.getValue();

        // The var's kind must match the parameter's class: set ("attack", 5) stores an int, which
        // never reaches the float branch, so that value is skipped.
        if (value.isDouble())
        {
            const auto plainValue = (double) value;

            // A NaN would pass the range limit untouched and become the parameter's value.
            if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr && ! std::isnan (plainValue))
                setPlainValue (*parameter, (float) plainValue);
        }
        else if (value.isInt())
        {
            if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr)
                setPlainValue (*parameter, (float) (int) value);
        }
        else if (value.isBool())
        {
            // A bool needs no range conversion here: its normalised values are just 0 and 1.
            if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                parameter->setValueNotifyingHost ((bool) value ? 1.0f : 0.0f);
        }
    }
}

//==============================================================================
PresetList::PresetList (juce::AudioProcessorValueTreeState& stateToApplyTo, FilterLock* crossoverLock)
    : state (stateToApplyTo),
      filterLock (crossoverLock)
{
    auto* defaults = add ("Default", false);

    // Each kind is stored as the var kind applyTo expects (a float as a double), so recalling
    // Default sets every parameter back.
    for (auto* parameter : state.processor.getParameters())
    {
        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            defaults->set (floatParameter->getParameterID(), (double) floatParameter->get());
        else if (auto* intParameter = dynamic_cast<juce::AudioParameterInt*> (parameter))
            defaults->set (intParameter->getParameterID(), intParameter->get());
        else if (auto* boolParameter = dynamic_cast<juce::AudioParameterBool*> (parameter))
            defaults->set (boolParameter->getParameterID(), boolParameter->get());
    }
}

PresetList::~PresetList()
{
    while (! presets.isEmpty())
        presets.remove (0);
}

Preset* PresetList::add (const juce::String& name, bool copyFromDefault)
{
    // Only "Default" itself is ever added to an empty list, and never as a copy.
    auto* preset = copyFromDefault && ! presets.isEmpty() ? new Preset (*presets.getFirst(), name)
                                                          : new Preset (name);
    return presets.add (preset);
}

void PresetList::recall (int index)
{
    const auto* preset = presets[index];

    if (preset == nullptr)
        return;

    if (filterLock == nullptr)
    {
        preset->applyTo (state);
        return;
    }

    // The suspension lives to the end of the function, so it covers every value applyTo sets.
    const FilterLock::ScopedSuspension recalling (*filterLock);
    preset->applyTo (state);
}

juce::PopupMenu PresetList::createMenu()
{
    juce::PopupMenu menu;

    for (int index = 0; index < presets.size(); ++index)
    {
        // The menu may outlive this list: the action checks that the list still exists
        // before recalling one of its presets.
        menu.addItem (presets[index]->getName(), true, false,
                      [list = juce::WeakReference<PresetList> (this), index]
                      {
                          if (auto* owner = list.get())
                              owner->recall (index);
                      });
    }

    return menu;
}

void PresetList::showMenu()
{
    // The menu is rebuilt on every call, so it lists the presets the list holds now.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}
