#include "editor/FerrinAudioProcessorEditor.h"

#include "editor/LEDComponent.h"
#include "editor/LookAndFeel.h"
#include "editor/MeterComponent.h"
#include "editor/SmallButton.h"
#include "editor/SmallToggleButton.h"
#include "editor/SwitchComponent.h"
#include "engine/FerrinAudioProcessor.h"
#include "gui/TypefaceList.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
/** Only a text editor that can be typed in takes the keyboard focus in the plug-in's window:
    no other component wants it, nor takes it when clicked. The host's keys (a space bar for
    the transport) then reach the host after a click on a knob or a button and once a value's
    text editor has closed; an editable label still opens its text editor on a click, and the
    editor takes the keyboard while it is open. */
void leaveKeyboardFocusToTextEditors (juce::Component& component)
{
    auto* textEditor = dynamic_cast<juce::TextEditor*> (&component);

    if (textEditor == nullptr || textEditor->isReadOnly())
    {
        component.setWantsKeyboardFocus (false);
        component.setMouseClickGrabsKeyboardFocus (false);
    }

    for (auto* child : component.getChildren())
        leaveKeyboardFocusToTextEditors (*child);
}
} // namespace

FerrinAudioProcessorEditor::FerrinAudioProcessorEditor (FerrinAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit)
{
    registerElements (interface);

    interface.valueTreeState = &audioProcessor.apvts;
    interface.eventSink = this;

    // A name already in the list keeps its typeface: later editors add nothing.
    auto* typefaces = vf::gui::TypefaceList::getInstance();
    typefaces->addFromMemory ("Roboto", BinaryData::RobotoRegular_ttf, (size_t) BinaryData::RobotoRegular_ttfSize);
    typefaces->addFromMemory ("Roboto Bold", BinaryData::RobotoBold_ttf, (size_t) BinaryData::RobotoBold_ttfSize);
    typefaces->addFromMemory ("Bank Gothic", BinaryData::BankGothic_ttf, (size_t) BinaryData::BankGothic_ttfSize);

    interface.setDefaultTypeface ("Roboto");
    interface.setDefaultFontSize (15.0f);
    interface.setLookAndFeel (LookAndFeel::getInstance());

    // Everything the build needs is in place: factories, state, event sink, fonts, style.
    interface.loadFromMemory (BinaryData::interface_xml);

    // Sizes this editor from the template (540 by 380, not resizable).
    interface.attachTo (*this);
    leaveKeyboardFocusToTextEditors (*this);

    startTimer (16);
}

FerrinAudioProcessorEditor::~FerrinAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

void FerrinAudioProcessorEditor::registerElements (vf::gui::Interface& owner)
{
    using vf::gui::FactoryParams;
    auto* target = &owner;

    owner.registerFactory ("meter", createMeterComponent);
    owner.registerFactory ("led", createLEDComponent);
    owner.registerFactory ("switch", [target] (const FactoryParams& params) { return createSwitchComponent (*target, params); });
    owner.registerFactory ("smallbutton", [target] (const FactoryParams& params) { return createSmallButton (*target, params); });
    owner.registerFactory ("smalltoggle", [target] (const FactoryParams& params) { return createSmallToggleButton (*target, params); });
}

void FerrinAudioProcessorEditor::paint (juce::Graphics&) {}

void FerrinAudioProcessorEditor::resized() {}

void FerrinAudioProcessorEditor::timerCallback()
{
    auto* low = dynamic_cast<MeterComponent*> (interface.findComponentById (&interface, "meter-low"));
    auto* mid = dynamic_cast<MeterComponent*> (interface.findComponentById (&interface, "meter-mid"));
    auto* high = dynamic_cast<MeterComponent*> (interface.findComponentById (&interface, "meter-high"));
    auto* clipped = dynamic_cast<LEDComponent*> (interface.findComponentById (&interface, "led-clipped"));

    const auto range = audioProcessor.rawValues[FerrinAudioProcessor::rawRange]->load();
    // 0 at a range of 100 dB, where the framework's minus infinity begins.
    const auto floor = juce::Decibels::decibelsToGain (-range);

    float levels[FerrinAudioProcessor::numMeterLevels];

    for (size_t i = 0; i < audioProcessor.meterLevels.size(); ++i)
        levels[i] = audioProcessor.meterLevels[i].load();

    if (low != nullptr)
        low->setValues (levels[0], levels[3], floor);

    if (mid != nullptr)
        mid->setValues (levels[1], levels[4], floor);

    if (high != nullptr)
        high->setValues (levels[2], levels[5], floor);

    if (clipped != nullptr)
        clipped->setLevel (std::max ({ levels[3], levels[4], levels[5] }) - 1.0f);
}

void FerrinAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button->getComponentID() == "presets")
        audioProcessor.presets.showMenu();
}

//==============================================================================
// The processor's editor is defined here, so that the engine's own sources know nothing of it.
juce::AudioProcessorEditor* FerrinAudioProcessor::createEditor()
{
    return new FerrinAudioProcessorEditor (*this);
}
