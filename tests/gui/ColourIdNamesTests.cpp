/*
 * Checks how colour-ID names map to integer IDs through vf::gui::colourIdFromName,
 * vf::gui::registerColourName and the shared vf::gui::colourIdMap. The first lookup fills the
 * table with 114 framework names. A name that is not in the table gives 0 and adds nothing.
 * Registering a name adds it or overwrites its value. All tests in the process share one table, so
 * most checks count only the framework names or first force the initial fill. The death tests
 * re-run the binary so they can see the table as it is at load.
 */
#include "gui/ColourIdNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace
{
    // The framework's colour-ID names that the table knows, class by class.
    const char* const juceColourIdNames[] =
    {
        "KeyboardComponentBase::upDownButtonBackgroundColourId",
        "MPEKeyboardComponent::whiteNoteColourId", "MPEKeyboardComponent::blackNoteColourId",
        "MPEKeyboardComponent::textLabelColourId", "MPEKeyboardComponent::noteCircleFillColourId",
        "MidiKeyboardComponent::whiteNoteColourId", "MidiKeyboardComponent::blackNoteColourId",
        "MidiKeyboardComponent::keySeparatorLineColourId",
        "MidiKeyboardComponent::mouseOverKeyOverlayColourId",
        "MidiKeyboardComponent::keyDownOverlayColourId", "MidiKeyboardComponent::textLabelColourId",
        "DrawableButton::textColourId", "DrawableButton::textColourOnId",
        "DrawableButton::backgroundColourId", "DrawableButton::backgroundOnColourId",
        "HyperlinkButton::textColourId",
        "TextButton::buttonColourId", "TextButton::buttonOnColourId", "TextButton::textColourOffId",
        "ToggleButton::textColourId", "ToggleButton::tickColourId",
        "DirectoryContentsDisplayComponent::highlightColourId",
        "DirectoryContentsDisplayComponent::textColourId",
        "FileBrowserComponent::currentPathBoxBackgroundColourId",
        "FileBrowserComponent::currentPathBoxTextColourId",
        "FileBrowserComponent::currentPathBoxArrowColourId",
        "FileBrowserComponent::filenameBoxBackgroundColourId",
        "FileChooserDialogBox::titleTextColourId",
        "FileSearchPathListComponent::backgroundColourId",
        "CaretComponent::caretColourId",
        "GroupComponent::outlineColourId",
        "ScrollBar::backgroundColourId", "ScrollBar::thumbColourId",
        "SidePanel::backgroundColour", "SidePanel::titleTextColour", "SidePanel::shadowBaseColour",
        "SidePanel::dismissButtonNormalColour", "SidePanel::dismissButtonOverColour",
        "TabbedButtonBar::tabOutlineColourId", "TabbedButtonBar::tabTextColourId",
        "TabbedButtonBar::frontOutlineColourId", "TabbedButtonBar::frontTextColourId",
        "TabbedComponent::backgroundColourId", "TabbedComponent::outlineColourId",
        "PopupMenu::backgroundColourId", "PopupMenu::textColourId", "PopupMenu::headerTextColourId",
        "PopupMenu::highlightedBackgroundColourId", "PopupMenu::highlightedTextColourId",
        "BubbleComponent::backgroundColourId",
        "BooleanPropertyComponent::backgroundColourId", "BooleanPropertyComponent::outlineColourId",
        "PropertyComponent::backgroundColourId", "PropertyComponent::labelTextColourId",
        "TextPropertyComponent::backgroundColourId", "TextPropertyComponent::textColourId",
        "TextPropertyComponent::outlineColourId",
        "ComboBox::backgroundColourId", "ComboBox::textColourId", "ComboBox::outlineColourId",
        "ComboBox::buttonColourId", "ComboBox::arrowColourId",
        "Label::backgroundColourId", "Label::textColourId", "Label::outlineColourId",
        "Label::backgroundWhenEditingColourId", "Label::textWhenEditingColourId",
        "ListBox::backgroundColourId", "ListBox::outlineColourId",
        "ProgressBar::backgroundColourId", "ProgressBar::foregroundColourId",
        "Slider::backgroundColourId", "Slider::thumbColourId", "Slider::trackColourId",
        "Slider::rotarySliderFillColourId", "Slider::rotarySliderOutlineColourId",
        "Slider::textBoxTextColourId", "Slider::textBoxBackgroundColourId",
        "Slider::textBoxHighlightColourId",
        "TableHeaderComponent::textColourId", "TableHeaderComponent::backgroundColourId",
        "TableHeaderComponent::outlineColourId", "TableHeaderComponent::highlightColourId",
        "TextEditor::backgroundColourId", "TextEditor::textColourId", "TextEditor::highlightColourId",
        "TextEditor::highlightedTextColourId", "TextEditor::outlineColourId",
        "TextEditor::focusedOutlineColourId", "TextEditor::shadowColourId",
        "Toolbar::backgroundColourId", "Toolbar::separatorColourId",
        "Toolbar::buttonMouseOverBackgroundColourId", "Toolbar::buttonMouseDownBackgroundColourId",
        "Toolbar::labelTextColourId",
        "TreeView::backgroundColourId", "TreeView::linesColourId",
        "TreeView::dragAndDropIndicatorColourId", "TreeView::selectedItemBackgroundColourId",
        "TreeView::oddItemsColourId",
        "AlertWindow::backgroundColourId", "AlertWindow::textColourId",
        "DocumentWindow::textColourId",
        "ResizableWindow::backgroundColourId",
        "TooltipWindow::backgroundColourId", "TooltipWindow::textColourId",
        "CodeEditorComponent::backgroundColourId", "CodeEditorComponent::highlightColourId",
        "CodeEditorComponent::defaultTextColourId", "CodeEditorComponent::lineNumberBackgroundId",
        "CodeEditorComponent::lineNumberTextId",
        "ColourSelector::backgroundColourId",
        "KeyMappingEditorComponent::backgroundColourId", "KeyMappingEditorComponent::textColourId"
    };

    // Spelled "Color", so the miss list's "BlockToggle::toggleColour" stays unknown even after
    // this name is registered.
    const char* const ownColourName = "BlockToggle::toggleColor";
    // A value other than 1, so the overwrite check in OwnNameJoinsTheFrameworkNames can tell the
    // two registrations apart.
    constexpr int ownColourId = 4097;

    // The table outlives each test, and OwnNameJoinsTheFrameworkNames may already have added the
    // own name. Subtracting it keeps the count independent of test order: for example, 115 entries
    // with the own name present counts as 114.
    int numJuceNamesInTable()
    {
        return vf::gui::colourIdMap.size() - (vf::gui::colourIdMap.contains (ownColourName) ? 1 : 0);
    }

    TEST (ColourIdNames, FirstLookupAddsTheFrameworkNames)
    {
        // This lookup is what fills the table, so the count below is only meaningful after it.
        EXPECT_EQ (vf::gui::colourIdFromName ("TextButton::buttonColourId"), 0x1000100);
        EXPECT_EQ (numJuceNamesInTable(), 114);
    }

    // One expected pair: a framework name and the exact ID its lookup must return.
    struct ColourNameCase
    {
        const char* name;
        int colourId;
    };

    class ColourIdLookup : public ::testing::TestWithParam<ColourNameCase> {};

    TEST_P (ColourIdLookup, NameGivesTheFrameworkId)
    {
        EXPECT_EQ (vf::gui::colourIdFromName (GetParam().name), GetParam().colourId);
    }

    // The cases span several classes, including KeyboardComponentBase and the SidePanel names that
    // lack the "Id" suffix.
    INSTANTIATE_TEST_SUITE_P (ColourIdNames, ColourIdLookup, ::testing::Values (
        ColourNameCase { "TextButton::buttonColourId",                            0x1000100 },
        ColourNameCase { "Label::textColourId",                                   0x1000281 },
        ColourNameCase { "Slider::thumbColourId",                                 0x1001300 },
        ColourNameCase { "ResizableWindow::backgroundColourId",                   0x1005700 },
        ColourNameCase { "KeyboardComponentBase::upDownButtonBackgroundColourId", 0x1004000 },
        ColourNameCase { "SidePanel::backgroundColour",                           0x100f001 }),
        [] (const ::testing::TestParamInfo<ColourNameCase>& param)
        {
            // Test names may hold only letters, digits and underscores, so
            // "TextButton::buttonColourId" becomes "TextButton_buttonColourId".
            return juce::String (param.param.name).replace ("::", "_").toStdString();
        });

    class ColourIdMiss : public ::testing::TestWithParam<const char*> {};

    TEST_P (ColourIdMiss, NameThatIsNoColourIdNameGivesZero)
    {
        // Forces the initial fill first, so the size taken next measures only what the missed
        // lookup might add.
        vf::gui::colourIdFromName ("Label::textColourId");
        const auto sizeBefore = vf::gui::colourIdMap.size();

        EXPECT_EQ (vf::gui::colourIdFromName (GetParam()), 0);
        EXPECT_EQ (vf::gui::colourIdMap.size(), sizeBefore);
    }

    // Lookup is exact and case-sensitive, with no trimming. Also included are a member with no
    // class, members moved onto a class that lacks them, and a near-spelling of the own name.
    INSTANTIATE_TEST_SUITE_P (ColourIdNames, ColourIdMiss, ::testing::Values (
        "textbutton::buttoncolourid",
        "TEXTBUTTON::BUTTONCOLOURID",
        "TextButton::ButtonColourId",
        " TextButton::buttonColourId",
        "TextButton::buttonColourId ",
        "",
        "buttonColourId",
        "SidePanel::backgroundColourId",
        "MidiKeyboardComponent::upDownButtonBackgroundColourId",
        "TextButton::textColourOnId",
        "ComboBox::focusedOutlineColourId",
        "Slider::textBoxOutlineColourId",
        "ListBox::textColourId",
        "BlockToggle::toggleColour"));

    TEST (ColourIdNames, EveryListedFrameworkNameIsKnown)
    {
        // The streamed name tells which entry failed, since the loop runs inside one test.
        for (auto* name : juceColourIdNames)
            EXPECT_NE (vf::gui::colourIdFromName (name), 0) << name;

        // The list size and the table count must both be 114, which ties the hand-written list to
        // what the table actually holds.
        EXPECT_EQ (std::size (juceColourIdNames), (size_t) 114);
        EXPECT_EQ (numJuceNamesInTable(), 114);
    }

    TEST (ColourIdNames, HundredLookupsAddTheFrameworkNamesOnce)
    {
        // Alternates hits and misses to show that repeated lookups, including failed ones, do not
        // add the framework names again.
        for (int i = 0; i < 100; ++i)
            vf::gui::colourIdFromName (i % 2 == 0 ? "Slider::thumbColourId" : "no such colour");

        EXPECT_EQ (numJuceNamesInTable(), 114);
    }

    TEST (ColourIdNames, OwnNameJoinsTheFrameworkNames)
    {
        // The own name may already be in the table from an earlier run in this process. Only when
        // it is absent can the lookup be required to miss.
        if (! vf::gui::colourIdMap.contains (ownColourName))
        {
            EXPECT_EQ (vf::gui::colourIdFromName (ownColourName), 0);
        }

        vf::gui::registerColourName (ownColourName, ownColourId);
        EXPECT_EQ (vf::gui::colourIdFromName (ownColourName), ownColourId);
        // 114 framework names, already loaded by the lookup above, plus the one own name.
        EXPECT_EQ (vf::gui::colourIdMap.size(), 115);

        // registering again overwrites the value and adds no entry
        vf::gui::registerColourName (ownColourName, 1);
        EXPECT_EQ (vf::gui::colourIdFromName (ownColourName), 1);
        vf::gui::registerColourName (ownColourName, ownColourId);
        EXPECT_EQ (vf::gui::colourIdFromName (ownColourName), ownColourId);
        EXPECT_EQ (vf::gui::colourIdMap.size(), 115);

        // Registered names follow the same case-sensitive matching as the framework names.
        EXPECT_EQ (vf::gui::colourIdFromName ("blocktoggle::togglecolor"), 0);
    }

    // The table's life from load on, each order in a process of its own (re-executed, so that
    // nothing ran before): empty at load, the framework names with the first lookup, and the
    // own name whenever it is registered, before or after that lookup.
    class ColourIdNamesDeathTest : public ::testing::TestWithParam<bool> {};

    // std::_Exit ends the child at once, skipping destructors and atexit handlers. Code 1 fails
    // the EXPECT_EXIT below, and the message written to stderr shows which step went wrong.
    [[noreturn]] void failInChild (const char* what)
    {
        std::fputs (what, stderr);
        std::_Exit (1);
    }

    // With registerFirst the sizes go 0, then 1 after registering, then 115 after the first
    // lookup. Without it they go 0, 114 after the lookup, a miss on the own name, then 115 after
    // registering. Each check exits with a message on the first step that differs.
    void checkTableFromLoad (bool registerFirst)
    {
        if (vf::gui::colourIdMap.size() != 0)
            failInChild ("the table is not empty at load");

        if (registerFirst)
        {
            vf::gui::registerColourName (ownColourName, ownColourId);

            if (vf::gui::colourIdMap.size() != 1)
                failInChild ("registering did not add exactly the own name");
        }

        if (vf::gui::colourIdFromName ("TextButton::buttonColourId") != 0x1000100)
            failInChild ("the first lookup did not find TextButton::buttonColourId");

        if (vf::gui::colourIdMap.size() != (registerFirst ? 115 : 114))
            failInChild ("the first lookup did not add the 114 framework names");

        if (! registerFirst)
        {
            if (vf::gui::colourIdFromName (ownColourName) != 0)
                failInChild ("the own name is known before it was registered");

            vf::gui::registerColourName (ownColourName, ownColourId);
        }

        if (vf::gui::colourIdFromName (ownColourName) != ownColourId || vf::gui::colourIdMap.size() != 115)
            failInChild ("the own name did not join the framework names");

        // EXPECT_EXIT needs the statement to end the process. Exit code 0 is the only success
        // signal, because the child never returns to the test harness.
        std::_Exit (0);
    }

    TEST_P (ColourIdNamesDeathTest, TableFillsFromLoadOn)
    {
        // The "threadsafe" style re-executes the binary to run just this test, so the child's
        // table starts from load. A forked copy could instead carry entries added by earlier tests
        // in the parent.
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        // The empty pattern accepts any stderr output, so only the exit code decides the result.
        EXPECT_EXIT (checkTableFromLoad (GetParam()), ::testing::ExitedWithCode (0), "");
    }

    INSTANTIATE_TEST_SUITE_P (ColourIdNames, ColourIdNamesDeathTest, ::testing::Bool(),
        [] (const ::testing::TestParamInfo<bool>& param)
        {
            // Names each instance by which step comes first in checkTableFromLoad.
            return std::string (param.param ? "OwnNameFirst" : "LookupFirst");
        });
}
