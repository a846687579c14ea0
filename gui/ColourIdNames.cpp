/*
 * Maps colour-ID names such as "TextButton::buttonColourId" to the framework's integer colour IDs,
 * held in one shared hash map. colourIdFromName fills the map from buildColourIdTable on its first
 * call, then answers lookups from it. registerColourName is the only writer, used both by the
 * framework table and by later registrations, and it overwrites existing entries. Because the
 * table is built on demand, a framework name registered before the first lookup is overwritten by
 * the framework's value when the table is built. After that, the latest registration of a name
 * wins.
 */
#include "gui/ColourIdNames.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace vf::gui
{

// Keyed by the whole name, case included, so "slider::thumbColourId" and "Slider::thumbColourId"
// are different keys.
juce::HashMap<juce::String, int> colourIdMap;

namespace
{
    // Set once per process so the framework table is built only on the first lookup; it is a plain
    // bool with no lock, so the once-only check relies on calls coming from one thread.
    bool juceNamesAdded = false;
}

int colourIdFromName (juce::StringRef name)
{
    if (! juceNamesAdded)
    {
        // The flag is raised before the table is built, so later calls skip straight to the
        // lookup.
        juceNamesAdded = true;
        buildColourIdTable();
    }

    // Converted once so the presence test and the read below use the same String key.
    const juce::String key (name);

    // Unknown names give 0. For example, "Slider::thumbColour", which lacks "Id", is not a key and
    // returns 0.
    if (! colourIdMap.contains (key))
        return 0;

    return colourIdMap[key];
}

void registerColourName (juce::StringRef name, int colourId)
{
    // getReference creates the entry when it is absent and returns a reference to its value, so
    // one call both inserts and overwrites. Registering "X::a" with 5 and then with 7 leaves 7.
    colourIdMap.getReference (juce::String (name)) = colourId;
}

// Each name spells the framework's class and enumerator, and maps to that enumerator's value.
#define VF_JUCE_COLOUR_NAME(className, enumerator) \
    registerColourName (#className "::" #enumerator, (int) juce::className::enumerator)

// Each line expands to registerColourName with the quoted "Class::enumerator" text and that
// enumerator cast to int. For example, (Slider, thumbColourId) stores the value of
// juce::Slider::thumbColourId under "Slider::thumbColourId".
void buildColourIdTable()
{
    // Only the shared button colour is named under the base class. The two keyboard classes below
    // register their note colours under their own class names, so
    // "MPEKeyboardComponent::whiteNoteColourId" and "MidiKeyboardComponent::whiteNoteColourId" are
    // separate keys.
    VF_JUCE_COLOUR_NAME (KeyboardComponentBase, upDownButtonBackgroundColourId);

    VF_JUCE_COLOUR_NAME (MPEKeyboardComponent, whiteNoteColourId);
    VF_JUCE_COLOUR_NAME (MPEKeyboardComponent, blackNoteColourId);
    VF_JUCE_COLOUR_NAME (MPEKeyboardComponent, textLabelColourId);
    VF_JUCE_COLOUR_NAME (MPEKeyboardComponent, noteCircleFillColourId);

    VF_JUCE_COLOUR_NAME (MidiKeyboardComponent, whiteNoteColourId);
    VF_JUCE_COLOUR_NAME (MidiKeyboardComponent, blackNoteColourId);
    VF_JUCE_COLOUR_NAME (MidiKeyboardComponent, keySeparatorLineColourId);
    VF_JUCE_COLOUR_NAME (MidiKeyboardComponent, mouseOverKeyOverlayColourId);
    VF_JUCE_COLOUR_NAME (MidiKeyboardComponent, keyDownOverlayColourId);
    VF_JUCE_COLOUR_NAME (MidiKeyboardComponent, textLabelColourId);

    VF_JUCE_COLOUR_NAME (DrawableButton, textColourId);
    VF_JUCE_COLOUR_NAME (DrawableButton, textColourOnId);
    VF_JUCE_COLOUR_NAME (DrawableButton, backgroundColourId);
    VF_JUCE_COLOUR_NAME (DrawableButton, backgroundOnColourId);

    VF_JUCE_COLOUR_NAME (HyperlinkButton, textColourId);

    VF_JUCE_COLOUR_NAME (TextButton, buttonColourId);
    VF_JUCE_COLOUR_NAME (TextButton, buttonOnColourId);
    VF_JUCE_COLOUR_NAME (TextButton, textColourOffId);

    VF_JUCE_COLOUR_NAME (ToggleButton, textColourId);
    VF_JUCE_COLOUR_NAME (ToggleButton, tickColourId);

    VF_JUCE_COLOUR_NAME (DirectoryContentsDisplayComponent, highlightColourId);
    VF_JUCE_COLOUR_NAME (DirectoryContentsDisplayComponent, textColourId);

    VF_JUCE_COLOUR_NAME (FileBrowserComponent, currentPathBoxBackgroundColourId);
    VF_JUCE_COLOUR_NAME (FileBrowserComponent, currentPathBoxTextColourId);
    VF_JUCE_COLOUR_NAME (FileBrowserComponent, currentPathBoxArrowColourId);
    VF_JUCE_COLOUR_NAME (FileBrowserComponent, filenameBoxBackgroundColourId);

    VF_JUCE_COLOUR_NAME (FileChooserDialogBox, titleTextColourId);

    VF_JUCE_COLOUR_NAME (FileSearchPathListComponent, backgroundColourId);

    VF_JUCE_COLOUR_NAME (CaretComponent, caretColourId);

    VF_JUCE_COLOUR_NAME (GroupComponent, outlineColourId);

    VF_JUCE_COLOUR_NAME (ScrollBar, backgroundColourId);
    VF_JUCE_COLOUR_NAME (ScrollBar, thumbColourId);

    // These enumerators have no "Id" suffix, and the key spells them exactly, so the name to look
    // up is "SidePanel::backgroundColour".
    VF_JUCE_COLOUR_NAME (SidePanel, backgroundColour);
    VF_JUCE_COLOUR_NAME (SidePanel, titleTextColour);
    VF_JUCE_COLOUR_NAME (SidePanel, shadowBaseColour);
    VF_JUCE_COLOUR_NAME (SidePanel, dismissButtonNormalColour);
    VF_JUCE_COLOUR_NAME (SidePanel, dismissButtonOverColour);

    VF_JUCE_COLOUR_NAME (TabbedButtonBar, tabOutlineColourId);
    VF_JUCE_COLOUR_NAME (TabbedButtonBar, tabTextColourId);
    VF_JUCE_COLOUR_NAME (TabbedButtonBar, frontOutlineColourId);
    VF_JUCE_COLOUR_NAME (TabbedButtonBar, frontTextColourId);

    VF_JUCE_COLOUR_NAME (TabbedComponent, backgroundColourId);
    VF_JUCE_COLOUR_NAME (TabbedComponent, outlineColourId);

    VF_JUCE_COLOUR_NAME (PopupMenu, backgroundColourId);
    VF_JUCE_COLOUR_NAME (PopupMenu, textColourId);
    VF_JUCE_COLOUR_NAME (PopupMenu, headerTextColourId);
    VF_JUCE_COLOUR_NAME (PopupMenu, highlightedBackgroundColourId);
    VF_JUCE_COLOUR_NAME (PopupMenu, highlightedTextColourId);

    VF_JUCE_COLOUR_NAME (BubbleComponent, backgroundColourId);

    VF_JUCE_COLOUR_NAME (BooleanPropertyComponent, backgroundColourId);
    VF_JUCE_COLOUR_NAME (BooleanPropertyComponent, outlineColourId);

    VF_JUCE_COLOUR_NAME (PropertyComponent, backgroundColourId);
    VF_JUCE_COLOUR_NAME (PropertyComponent, labelTextColourId);

    VF_JUCE_COLOUR_NAME (TextPropertyComponent, backgroundColourId);
    VF_JUCE_COLOUR_NAME (TextPropertyComponent, textColourId);
    VF_JUCE_COLOUR_NAME (TextPropertyComponent, outlineColourId);

    VF_JUCE_COLOUR_NAME (ComboBox, backgroundColourId);
    VF_JUCE_COLOUR_NAME (ComboBox, textColourId);
    VF_JUCE_COLOUR_NAME (ComboBox, outlineColourId);
    VF_JUCE_COLOUR_NAME (ComboBox, buttonColourId);
    VF_JUCE_COLOUR_NAME (ComboBox, arrowColourId);

    VF_JUCE_COLOUR_NAME (Label, backgroundColourId);
    VF_JUCE_COLOUR_NAME (Label, textColourId);
    VF_JUCE_COLOUR_NAME (Label, outlineColourId);
    VF_JUCE_COLOUR_NAME (Label, backgroundWhenEditingColourId);
    VF_JUCE_COLOUR_NAME (Label, textWhenEditingColourId);

    VF_JUCE_COLOUR_NAME (ListBox, backgroundColourId);
    VF_JUCE_COLOUR_NAME (ListBox, outlineColourId);

    VF_JUCE_COLOUR_NAME (ProgressBar, backgroundColourId);
    VF_JUCE_COLOUR_NAME (ProgressBar, foregroundColourId);

    VF_JUCE_COLOUR_NAME (Slider, backgroundColourId);
    VF_JUCE_COLOUR_NAME (Slider, thumbColourId);
    VF_JUCE_COLOUR_NAME (Slider, trackColourId);
    VF_JUCE_COLOUR_NAME (Slider, rotarySliderFillColourId);
    VF_JUCE_COLOUR_NAME (Slider, rotarySliderOutlineColourId);
    VF_JUCE_COLOUR_NAME (Slider, textBoxTextColourId);
    VF_JUCE_COLOUR_NAME (Slider, textBoxBackgroundColourId);
    VF_JUCE_COLOUR_NAME (Slider, textBoxHighlightColourId);

    VF_JUCE_COLOUR_NAME (TableHeaderComponent, textColourId);
    VF_JUCE_COLOUR_NAME (TableHeaderComponent, backgroundColourId);
    VF_JUCE_COLOUR_NAME (TableHeaderComponent, outlineColourId);
    VF_JUCE_COLOUR_NAME (TableHeaderComponent, highlightColourId);

    VF_JUCE_COLOUR_NAME (TextEditor, backgroundColourId);
    VF_JUCE_COLOUR_NAME (TextEditor, textColourId);
    VF_JUCE_COLOUR_NAME (TextEditor, highlightColourId);
    VF_JUCE_COLOUR_NAME (TextEditor, highlightedTextColourId);
    VF_JUCE_COLOUR_NAME (TextEditor, outlineColourId);
    VF_JUCE_COLOUR_NAME (TextEditor, focusedOutlineColourId);
    VF_JUCE_COLOUR_NAME (TextEditor, shadowColourId);

    VF_JUCE_COLOUR_NAME (Toolbar, backgroundColourId);
    VF_JUCE_COLOUR_NAME (Toolbar, separatorColourId);
    VF_JUCE_COLOUR_NAME (Toolbar, buttonMouseOverBackgroundColourId);
    VF_JUCE_COLOUR_NAME (Toolbar, buttonMouseDownBackgroundColourId);
    VF_JUCE_COLOUR_NAME (Toolbar, labelTextColourId);

    VF_JUCE_COLOUR_NAME (TreeView, backgroundColourId);
    VF_JUCE_COLOUR_NAME (TreeView, linesColourId);
    VF_JUCE_COLOUR_NAME (TreeView, dragAndDropIndicatorColourId);
    VF_JUCE_COLOUR_NAME (TreeView, selectedItemBackgroundColourId);
    VF_JUCE_COLOUR_NAME (TreeView, oddItemsColourId);

    VF_JUCE_COLOUR_NAME (AlertWindow, backgroundColourId);
    VF_JUCE_COLOUR_NAME (AlertWindow, textColourId);

    VF_JUCE_COLOUR_NAME (DocumentWindow, textColourId);

    VF_JUCE_COLOUR_NAME (ResizableWindow, backgroundColourId);

    VF_JUCE_COLOUR_NAME (TooltipWindow, backgroundColourId);
    VF_JUCE_COLOUR_NAME (TooltipWindow, textColourId);

    VF_JUCE_COLOUR_NAME (CodeEditorComponent, backgroundColourId);
    VF_JUCE_COLOUR_NAME (CodeEditorComponent, highlightColourId);
    VF_JUCE_COLOUR_NAME (CodeEditorComponent, defaultTextColourId);
    // These two keys also follow the enumerator's own spelling, without "Colour", so
    // "CodeEditorComponent::lineNumberTextId" is the name to look up.
    VF_JUCE_COLOUR_NAME (CodeEditorComponent, lineNumberBackgroundId);
    VF_JUCE_COLOUR_NAME (CodeEditorComponent, lineNumberTextId);

    VF_JUCE_COLOUR_NAME (ColourSelector, backgroundColourId);

    // Names not in this list resolve to 0 unless some caller stores them through
    // registerColourName.
    VF_JUCE_COLOUR_NAME (KeyMappingEditorComponent, backgroundColourId);
    VF_JUCE_COLOUR_NAME (KeyMappingEditorComponent, textColourId);
}

#undef VF_JUCE_COLOUR_NAME

} // namespace vf::gui
