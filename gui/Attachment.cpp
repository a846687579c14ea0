/*
 * Binds controls to parameters of a value-tree state. Each constructor looks the parameter up by
 * ID, wraps it in a framework attachment and sends an initial update so the control shows the
 * current value at once. Button, slider and combo bindings leave all syncing to the framework's
 * attachment classes. Label and button-group bindings use a plain ParameterAttachment whose
 * callback updates the control, and they listen to the control themselves to set the parameter.
 * Every button group takes its radio group number from one counter in this file.
 */
#include "gui/Attachment.h"

#include <cmath>

namespace vf::gui
{
namespace
{
/** Radio group numbers for button groups: message thread only. */
int nextRadioGroupId = 1000;
} // namespace

//==============================================================================
ButtonAttachment::ButtonAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::Button& button)
    : parameter (state.getParameter (parameterID))
{
    // The registry builds attachments only after findStateWithParameter has found the parameter,
    // so its calls always meet this.
    jassert (parameter != nullptr);
    attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, nullptr);
    // Without this the control would show its own default until the parameter first changes.
    attachment->sendInitialUpdate();
}

ButtonAttachment::~ButtonAttachment() = default;

// The view points into the parameter's own ID text, which lives as long as the state that owns the
// parameter.
juce::StringRef ButtonAttachment::getParameterID() const { return parameter->paramID; }

//==============================================================================
SliderAttachment::SliderAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::Slider& slider)
    : parameter (state.getParameter (parameterID))
{
    jassert (parameter != nullptr);
    attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, nullptr);
    attachment->sendInitialUpdate();
}

SliderAttachment::~SliderAttachment() = default;

juce::StringRef SliderAttachment::getParameterID() const { return parameter->paramID; }

//==============================================================================
ComboAttachment::ComboAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ComboBox& comboBox)
    : parameter (state.getParameter (parameterID))
{
    jassert (parameter != nullptr);
    attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, comboBox, nullptr);
    attachment->sendInitialUpdate();
}

ComboAttachment::~ComboAttachment() = default;

juce::StringRef ComboAttachment::getParameterID() const { return parameter->paramID; }

//==============================================================================
LabelAttachment::LabelAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::Label& labelToUse)
    : label (&labelToUse)
{
    label->addListener (this);
    parameter = state.getParameter (parameterID);
    jassert (parameter != nullptr);

    // The value the callback carries is not needed: the text always shows the value in force.
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { showParameterText(); }, nullptr);
    // The callback runs showParameterText, so the label shows the parameter's text from the start.
    attachment->sendInitialUpdate();
}

LabelAttachment::~LabelAttachment()
{
    // The listener is removed before the attachment is reset, so no text change can reach
    // labelTextChanged once the attachment is gone.
    label->removeListener (this);
    attachment.reset();
}

juce::StringRef LabelAttachment::getParameterID() const { return parameter->paramID; }

void LabelAttachment::showParameterText()
{
    // dontSendNotification keeps this from calling labelTextChanged again.
    label->setText (parameter->getCurrentValueAsText(), juce::dontSendNotification);
}

void LabelAttachment::labelTextChanged (juce::Label*)
{
    // The result is normalised and may lie outside 0 to 1, or be NaN when the text does not parse.
    const auto normalised = parameter->getValueForText (label->getText());

    if (! std::isnan (normalised))
    {
        const auto& range = parameter->getNormalisableRange();
        // Example: for a range of 0 to 10 with interval 1, a normalised 0.47 becomes 4.7 and snaps
        // to 5; a normalised 1.3 is first clamped to 1 and becomes 10.
        const auto value = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
        attachment->setValueAsCompleteGesture (value);
    }

    // Runs on every path, so typed text is always replaced by the parameter's own text, even when
    // it did not parse.
    showParameterText();
}

//==============================================================================
ButtonGroupAttachment::ButtonGroupAttachment (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID)
    : radioGroupId (nextRadioGroupId++),
      parameter (state.getParameter (parameterID))
{
    jassert (parameter != nullptr);
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value) { parameterChanged (value); }, nullptr);
    // No buttons exist yet, so this update touches none; addButton sends it again.
    attachment->sendInitialUpdate();
}

ButtonGroupAttachment::~ButtonGroupAttachment()
{
    // Each button's listener is removed before the attachment is reset, so a late click cannot
    // reach the attachment.
    for (const auto& entry : buttons)
        entry.button->removeListener (this);

    attachment.reset();
    buttons.clear();
}

juce::StringRef ButtonGroupAttachment::getParameterID() const { return parameter->paramID; }

void ButtonGroupAttachment::addButton (juce::Button* button, float value)
{
    jassert (button != nullptr);
    buttons.add ({ button, value });
    button->addListener (this);   // a listener already there is not added twice
    // dontSendNotification keeps this from firing a click or state change on the button.
    button->setRadioGroupId (radioGroupId, juce::dontSendNotification);
    // This runs parameterChanged with the current value, so the new button and all earlier ones
    // show the right state.
    attachment->sendInitialUpdate();
}

void ButtonGroupAttachment::parameterChanged (float value)
{
    for (const auto& entry : buttons)
        entry.button->setToggleState (std::isfinite (entry.value) && entry.value == value, juce::dontSendNotification);
}

void ButtonGroupAttachment::buttonClicked (juce::Button* clicked)
{
    float value = 0.0f;

    // If a button was added twice, its first entry's value is used.
    for (const auto& entry : buttons)
    {
        if (entry.button == clicked)
        {
            value = entry.value;
            break;
        }
    }

    // A value that is no finite number stands for nothing: NaN would reach the parameter and
    // the audio, an infinity would jump to an end of the range. The click has already turned
    // the button on and its neighbours off; they show the parameter's value again.
    if (! std::isfinite (value))
    {
        // Resends the parameter's value, which sets the toggle states back to match it.
        attachment->sendInitialUpdate();
        return;
    }

    attachment->setValueAsCompleteGesture (value);
}
} // namespace vf::gui
