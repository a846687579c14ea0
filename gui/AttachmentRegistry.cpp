/*
 * Keeps the interface's parameter attachments, one per control, in a map that owns them. Each
 * typed add first checks for a state and the parameter through findStateWithParameter and reports
 * a warning if either is missing. It then builds the attachment and hands it to add, which stores
 * it unless the control already has one. A button group is keyed only under its first button;
 * later buttons join it through findGroupAttachment. clear must run while the controls still
 * exist, because deleting an attachment detaches it from its control.
 */
#include "gui/AttachmentRegistry.h"
#include "gui/Interface.h"

namespace vf::gui
{
AttachmentRegistry::AttachmentRegistry (Interface& ownerToUse)
    : owner (ownerToUse)
{
}

AttachmentRegistry::~AttachmentRegistry()
{
    // The interface clears the registry while the controls still exist; destroying an
    // attachment now could reach a control that is gone.
    jassert (byComponent.size() == 0);
}

juce::AudioProcessorValueTreeState* AttachmentRegistry::getValueTreeState()
{
    // Only warns; callers must still check for null.
    if (owner.valueTreeState == nullptr)
        owner.reportWarning ("Can't add attachment without a value tree state!");

    return owner.valueTreeState;
}

juce::AudioProcessorValueTreeState* AttachmentRegistry::findStateWithParameter (juce::StringRef parameterID, const char* prefix)
{
    auto* state = getValueTreeState();

    if (state == nullptr)
        return nullptr;

    if (state->getParameter (parameterID) == nullptr)
    {
        // The message is the caller's prefix followed by the missing ID.
        owner.reportWarning (juce::String (prefix) + parameterID);
        return nullptr;
    }

    return state;
}

void AttachmentRegistry::add (juce::Component* control, Attachment* attachment)
{
    if (byComponent.contains (control))
    {
        // The ID named is the refused attachment's; the one stored stays in force.
        owner.reportError ("Component already has an attachment with parameter \"" + juce::String (attachment->getParameterID()) + "\"!");
        // Ownership passed in with the call, so a refused attachment must be deleted here.
        delete attachment;
        return;
    }

    byComponent.set (control, attachment);
}

void AttachmentRegistry::addButtonAttachment (juce::StringRef parameterID, juce::Button* button)
{
    jassert (button != nullptr);

    if (auto* state = findStateWithParameter (parameterID, "Non-existing parameter for button: "))
        add (button, new ButtonAttachment (*state, parameterID, *button));
}

void AttachmentRegistry::addButtonGroupAttachment (juce::StringRef parameterID, juce::Button* button, float value)
{
    jassert (button != nullptr);
    auto* state = findStateWithParameter (parameterID, "Non-existing parameter for button group: ");

    if (state == nullptr)
        return;

    // A later button joins the existing group but gets no key in the map of its own, so
    // getAttachment returns null for it.
    if (auto* group = findGroupAttachment (parameterID))
    {
        group->addButton (button, value);
        return;
    }

    // A button that already has an attachment refuses the new group and joins none.
    const auto accepted = ! byComponent.contains (button);
    auto* group = new ButtonGroupAttachment (*state, parameterID);
    add (button, group);

    if (accepted)
        group->addButton (button, value);
}

void AttachmentRegistry::addComboAttachment (juce::StringRef parameterID, juce::ComboBox* comboBox)
{
    jassert (comboBox != nullptr);

    if (auto* state = findStateWithParameter (parameterID, "Non-existing parameter for combo: "))
        add (comboBox, new ComboAttachment (*state, parameterID, *comboBox));
}

void AttachmentRegistry::addSliderAttachment (juce::StringRef parameterID, juce::Slider* slider)
{
    jassert (slider != nullptr);

    if (auto* state = findStateWithParameter (parameterID, "Non-existing parameter for slider: "))
        add (slider, new SliderAttachment (*state, parameterID, *slider));
}

void AttachmentRegistry::addLabelAttachment (juce::StringRef parameterID, juce::Label* label)
{
    jassert (label != nullptr);

    if (auto* state = findStateWithParameter (parameterID, "Non-existing parameter for label: "))
        add (label, new LabelAttachment (*state, parameterID, *label));
}

ButtonGroupAttachment* AttachmentRegistry::findGroupAttachment (juce::StringRef parameterID) const
{
    const juce::String wanted (parameterID);

    // A linear scan of every attachment. dynamic_cast skips the ones that are not groups, and IDs
    // are compared as full strings.
    for (juce::HashMap<juce::Component*, Attachment*>::Iterator i (byComponent); i.next();)
        if (auto* group = dynamic_cast<ButtonGroupAttachment*> (i.getValue()))
            if (wanted == group->getParameterID())
                return group;

    return nullptr;
}

void AttachmentRegistry::clear()
{
    // A group's destructor removes its listener from each of its buttons, so every control must
    // still exist at this point.
    for (juce::HashMap<juce::Component*, Attachment*>::Iterator i (byComponent); i.next();)
        delete i.getValue();

    byComponent.clear();
}

Attachment* AttachmentRegistry::getAttachment (juce::Component* control) const
{
    return byComponent.contains (control) ? byComponent[control] : nullptr;
}

int AttachmentRegistry::getNumAttachments() const noexcept
{
    // A group counts once because only its first button is a key in the map.
    return byComponent.size();
}
} // namespace vf::gui
