#pragma once

#include "gui/Attachment.h"

namespace vf::gui
{
class Interface;
class ButtonGroupAttachment;

/**
    The interface's store of parameter attachments: at most one per control, owned here.

    Every add operation takes the owner's value-tree state (warning "Can't add attachment
    without a value tree state!" when there is none), finds the parameter by exact ID (a warning
    naming the ID when there is none) and stores the new attachment under its control; a
    control that already has one gets the error "Component already has an attachment with
    parameter "ID"!" and the new attachment is destroyed. A button group is one per parameter
    ID, stored under its first button.

    Message thread only. The controls must outlive the attachments: the interface clears the
    registry before it deletes its components, and destroying the registry frees only its map.
*/
class AttachmentRegistry
{
public:
    explicit AttachmentRegistry (Interface& owner);
    ~AttachmentRegistry();

    /** The owner's value-tree state; reports the warning and returns null when it has none. */
    juce::AudioProcessorValueTreeState* getValueTreeState();

    /** Stores the attachment under the control, taking ownership; refused (and destroyed)
        with the error when the control already has one. */
    void add (juce::Component* control, Attachment* attachment);

    void addButtonAttachment (juce::StringRef parameterID, juce::Button* button);
    void addButtonGroupAttachment (juce::StringRef parameterID, juce::Button* button, float value);
    void addComboAttachment (juce::StringRef parameterID, juce::ComboBox* comboBox);
    void addSliderAttachment (juce::StringRef parameterID, juce::Slider* slider);
    void addLabelAttachment (juce::StringRef parameterID, juce::Label* label);

    /** The stored button group of exactly this parameter ID, or null. */
    ButtonGroupAttachment* findGroupAttachment (juce::StringRef parameterID) const;

    /** Destroys every attachment, then empties the map. */
    void clear();

    /** The attachment stored under the control, or null. */
    Attachment* getAttachment (juce::Component* control) const;

    /** How many attachments are stored (a button group counts once). */
    int getNumAttachments() const noexcept;

private:
    /** The state, when it exists and has the parameter; else null after the warning that
        starts with prefix. */
    juce::AudioProcessorValueTreeState* findStateWithParameter (juce::StringRef parameterID, const char* prefix);

    Interface& owner;
    juce::HashMap<juce::Component*, Attachment*> byComponent;

    JUCE_DECLARE_NON_COPYABLE (AttachmentRegistry)
};
} // namespace vf::gui
