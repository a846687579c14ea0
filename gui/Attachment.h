#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vf::gui
{
/**
    A binding of one control (or, for a button group, several) to one parameter of a
    juce::AudioProcessorValueTreeState, made and owned by the interface's AttachmentRegistry.

    The control shows the parameter's value, and a user action on the control sets the
    parameter as a gesture the host hears. A parameter change that arrives on another thread
    (host automation, or one crossover following the other) reaches the control only through
    juce::ParameterAttachment's asynchronous update, on the message thread; a change on the
    message thread arrives at once.

    Construction, destruction and all callbacks: message thread only. The control must outlive
    its attachment; the parameter belongs to the state. No undo manager is used.
*/
class Attachment
{
public:
    virtual ~Attachment() = default;

    /** The bound parameter's ID: a view of the parameter's own ID text. */
    virtual juce::StringRef getParameterID() const = 0;
};

//==============================================================================
/** On/off: a button shows on for a value of at least 0.5, and a click sets 1 or 0. */
class ButtonAttachment : public Attachment
{
public:
    ButtonAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::Button& button);
    ~ButtonAttachment() override;

    juce::StringRef getParameterID() const override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;
};

/** The slider takes the parameter's range, steps and text, and reports drags as gestures. */
class SliderAttachment : public Attachment
{
public:
    SliderAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::Slider& slider);
    ~SliderAttachment() override;

    juce::StringRef getParameterID() const override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};

/** The combo box selects the item whose index is the normalised value times (items - 1). */
class ComboAttachment : public Attachment
{
public:
    ComboAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ComboBox& comboBox);
    ~ComboAttachment() override;

    juce::StringRef getParameterID() const override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
};

//==============================================================================
/**
    A label that shows the parameter's own text for its value. Text typed into the label goes
    through the parameter's own parsing, is limited to the parameter's range and set as one
    complete gesture (none when the value does not change); the label then shows the
    parameter's text again. Text that parses to NaN changes nothing.
*/
class LabelAttachment : public Attachment,
                        private juce::Label::Listener
{
public:
    LabelAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::Label& label);
    ~LabelAttachment() override;

    juce::StringRef getParameterID() const override;

private:
    void labelTextChanged (juce::Label*) override;
    void showParameterText();

    juce::Label* label;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
};

//==============================================================================
/**
    Several buttons, each standing for one value of the parameter. A button is on exactly when
    the parameter's value equals its value (exact comparison); a click sets its value as one
    complete gesture. A button whose value is NaN or infinite stands for no value: it is never
    on, and a click on it changes nothing and tells the host nothing. All buttons share one
    radio group number, taken from a process-wide counter that starts at 1000 and is never
    reset.
*/
class ButtonGroupAttachment : public Attachment,
                              private juce::Button::Listener
{
public:
    ButtonGroupAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID);
    ~ButtonGroupAttachment() override;

    juce::StringRef getParameterID() const override;

    /** Adds a button for the value: it listens to the button, gives it the group's radio group
        number (replacing any other) and shows the parameter's value on every button at once. */
    void addButton (juce::Button* button, float value);

private:
    struct Entry
    {
        juce::Button* button;
        float value;
    };

    void buttonClicked (juce::Button*) override;
    void parameterChanged (float value);

    juce::Array<Entry> buttons;
    int radioGroupId;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
};
} // namespace vf::gui
