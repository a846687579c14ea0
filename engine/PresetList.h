#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class FilterLock;

//==============================================================================
/**
    One stored setting: a name and a value for each parameter ID it sets.

    The kind of a stored value follows the parameter's class: a double (plain value in
    the parameter's unit) for a juce::AudioParameterFloat, a bool for a
    juce::AudioParameterBool and an int for a juce::AudioParameterInt.

    The values are kept in a juce::HashMap with its default slots and string hash, and are
    always applied in that map's iteration order (slot by slot, newest entry first within a
    slot), whatever the order in which they were set.
*/
class Preset
{
public:
    /** A preset with the given name and no values. */
    explicit Preset (const juce::String& presetName);

    /** A preset with the given name and a copy of every value of the other preset. */
    Preset (const Preset& other, const juce::String& presetName);

    /** Stores a value under the parameter ID, replacing any value stored there before.
        Returns this preset, so that calls can be chained.
    */
    Preset& set (const juce::String& parameterID, const juce::var& value);

    /** Sets every stored value on the matching parameter of the state, in the map's order,
        through setValueNotifyingHost and without a change gesture.

        Floats and ints are limited to the parameter's range first. An ID that names no
        parameter, a value whose kind does not match the parameter's class, a value of any
        other kind and a float that is no number are skipped.

        Each value reaches the parameter's listeners as it is set, so a crossover lock on the
        state follows every crossover value; PresetList::recall sets them with the lock aside.
    */
    void applyTo (juce::AudioProcessorValueTreeState& state) const;

    const juce::String& getName() const noexcept                              { return name; }
    const juce::HashMap<juce::String, juce::var>& getValues() const noexcept  { return values; }

private:
    juce::String name;
    juce::HashMap<juce::String, juce::var> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};

//==============================================================================
/**
    The processor's presets, in insertion order, recalled from a popup menu.

    Entry 0 is always "Default", recorded by the constructor from the parameters' values at
    that moment (inside the processor's constructor: their defaults). The processor then adds
    the factory presets; nothing changes the list after that.

    The list keeps no notion of a current preset. Its menus are not tracked, but a menu item
    holds only a weak reference to the list, so picking an item from a menu that outlived
    the list (and its processor) does nothing.
*/
class PresetList
{
public:
    /** Keeps the state to apply presets to and records "Default" from its processor's
        parameters, in the processor's parameter order. A crossover lock, when given, stands
        aside while a preset is recalled; it must outlive the list.
    */
    explicit PresetList (juce::AudioProcessorValueTreeState& stateToApplyTo, FilterLock* crossoverLock = nullptr);

    /** Deletes every preset, first to last. */
    ~PresetList();

    /** Appends a new preset and returns it for filling; the list owns it.
        With copyFromDefault set it starts with every value of "Default", otherwise empty.
    */
    Preset* add (const juce::String& name, bool copyFromDefault);

    /** Applies the preset at the index to the state (nothing for an index out of range) with
        the crossover lock standing aside, so that every stored value is set as it is stored;
        the lock then follows later changes with the recalled spacing when the recalled switch
        is on. Message thread; may allocate.
    */
    void recall (int index);

    /** Builds the preset menu: one enabled, unticked item per preset, in list order, whose
        action recalls that preset.
    */
    juce::PopupMenu createMenu();

    /** Shows the preset menu asynchronously at the mouse position, as its own top-level
        window, and returns at once. Must be called on the message thread.
    */
    void showMenu();

    int getNumPresets() const noexcept                   { return presets.size(); }

    /** The preset at the index, or nullptr when the index is out of range. */
    const Preset* getPreset (int index) const noexcept   { return presets[index]; }

private:
    juce::AudioProcessorValueTreeState& state;
    FilterLock* filterLock = nullptr;
    juce::OwnedArray<Preset> presets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetList)
};
