// The plug-in's editor and the keyboard, as a host opens it: value labels take typed values
// whatever was clicked before and wherever the host moved the keyboard focus meanwhile, and the
// keys the editor does not use reach the host's window. Real clicks and key presses through the
// X server, as in the other hosted editor tests.
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/CaseName.h"
#include "tests/support/KeyRecorder.h"

#include <functional>
#include <ostream>
#include <vector>

namespace
{
// Before the X headers, whose KeyPress macro would clash with the framework's name:
// the framework's codes of the keys pressed.
const int spaceKey = juce::KeyPress::spaceKey;
const int returnKey = juce::KeyPress::returnKey;
const int tabKey = juce::KeyPress::tabKey;
} // namespace

#include "tests/support/HostedEditor.h"

namespace
{
using ScreenChanges::differences;

// More of the editor's template, in editor coordinates.
const juce::Point<int> attackLabelCentre { 218, 179 };
const juce::Rectangle<int> attackLabelText { 190, 171, 56, 17 };
const juce::Point<int> hardKneeBox { 66, 266 };

/** What a user does in the host before typing into a value label. */
enum class Step
{
    clickRangeKnob,
    clickHardKnee,
    hostTakesFocus,    // the host gives its other window the keyboard focus, as GTK does after clicks
    clickHostWindow,   // the user clicks the host's other window
    editAttack,        // a whole edit of the attack label: click, "12", Return
    reopenEditor
};

class HostedEditorKeyboard : public HostedEditor
{
protected:
    void SetUp() override
    {
        HostedEditor::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        hostWindow.setBounds (700, 40, 160, 100);
        hostWindow.addToDesktop (0);
        hostWindow.setVisible (true);
        openHostedEditor();
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeKeyListener (&hostKeys);

        HostedEditor::TearDown();
        hostWindow.removeFromDesktop();
    }

    /** Opens the editor and listens to the keys that reach the host's window holding it. */
    void openHostedEditor()
    {
        openEditor();

        if (editor != nullptr)
            editor->addKeyListener (&hostKeys);

        MessageLoop::runFor (100);
    }

    /** Clicks there and waits until the focus that the click may move has stopped moving. */
    void clickAt (juce::Point<int> screenPosition)
    {
        screen.moveMouseTo (screenPosition);
        MessageLoop::runFor (30);
        screen.clickLeftButton();
        settleFocus();
    }

    void clickEditorAt (juce::Point<int> editorPosition)
    {
        clickAt (editor->getScreenPosition() + editorPosition);
    }

    void typeKey (KeySym symbol)
    {
        screen.typeKey (symbol);
        settleFocus();
    }

    /** Clicks a value label and types into its text editor (without ending the edit). A host
        that answers the click gives its other window the focus once the text editor is open, as a
        GTK host answers the window manager's hand-over of the focus for the click after the
        view's own request. */
    void startTyping (juce::Point<int> labelCentre, juce::Rectangle<int> labelText, const char* text,
                      bool hostAnswersTheClick = false)
    {
        const auto area = labelText + editor->getScreenPosition();
        const auto before = screen.grab (area);
        clickEditorAt (labelCentre);

        ASSERT_TRUE (MessageLoop::runUntil ([&] { return ! differences (before, screen.grab (area)).isEmpty(); }))
            << "the label's text editor did not open";

        if (hostAnswersTheClick)
            perform (Step::hostTakesFocus);

        screen.typeText (text);
        settleFocus();
    }

    /** Types a value into a label and Return, then waits until the parameter shows it. */
    void typeValue (juce::Point<int> labelCentre, juce::Rectangle<int> labelText, const char* text,
                    const juce::String& parameter, const juce::String& expected)
    {
        startTyping (labelCentre, labelText, text);

        if (HasFatalFailure())
            return;

        typeKey (XK_Return);
        auto& typedInto = parameterNamed (parameter);

        EXPECT_TRUE (MessageLoop::runUntil ([&] { return typedInto.getCurrentValueAsText() == expected; }))
            << parameter << " shows " << typedInto.getCurrentValueAsText() << " after typing " << text;
    }

    void perform (Step step)
    {
        switch (step)
        {
            case Step::clickRangeKnob:  clickEditorAt (rangeKnobCentre); break;
            case Step::clickHardKnee:   clickEditorAt (hardKneeBox); break;
            case Step::clickHostWindow: clickAt (hostWindow.getScreenBounds().getCentre()); break;
            case Step::editAttack:      typeValue (attackLabelCentre, attackLabelText, "12", "Attack", "12.0 ms"); break;

            case Step::hostTakesFocus:
            {
                const auto window = (Window) (juce::pointer_sized_uint) hostWindow.getWindowHandle();
                screen.focusWindow (window);
                ASSERT_TRUE (MessageLoop::runUntil ([&] { return screen.focusedWindow() == window; }));
                settleFocus();
                break;
            }

            case Step::reopenEditor:
                editor->removeKeyListener (&hostKeys);
                editor.reset();
                MessageLoop::runFor (100);
                openHostedEditor();
                break;
        }
    }

    /** Another window of the host, as a host's mixer or main window. */
    juce::Component hostWindow;
    KeyRecorder hostKeys;
};

//==============================================================================
struct ClickOrder
{
    const char* name;
    std::vector<Step> steps;
    bool hostAnswersTheClick = false;   // the host moves the focus to its other window once the label's editor is open
};

void PrintTo (const ClickOrder& order, std::ostream* stream) { *stream << order.name; }

class HostedEditorTyping : public HostedEditorKeyboard,
                           public ::testing::WithParamInterface<ClickOrder>
{
};

// The click that opens the text editor comes as the press and the release together, so the
// plug-in reads both before the focus-in notice its press caused: the order in which a host busy
// with a click of its own hands the events over.
TEST_P (HostedEditorTyping, ATypedValueReachesTheParameter)
{
    for (auto step : GetParam().steps)
    {
        perform (step);
        ASSERT_FALSE (HasFatalFailure());
    }

    startTyping (rangeLabelCentre, rangeLabelText, "-30", GetParam().hostAnswersTheClick);
    ASSERT_FALSE (HasFatalFailure());
    typeKey (XK_Return);
    auto& range = parameterNamed ("Range");

    EXPECT_TRUE (MessageLoop::runUntil ([&] { return range.getCurrentValueAsText() == "-30.0 dB"; }))
        << "Range shows " << range.getCurrentValueAsText() << " after typing -30";
    EXPECT_TRUE (hostKeys.keyCodes.isEmpty()) << "the keys typed into the editor reached the host";
}

INSTANTIATE_TEST_SUITE_P (ClickOrders, HostedEditorTyping, ::testing::Values (
    ClickOrder { "FirstClick", {} },
    ClickOrder { "AfterAKnob", { Step::clickRangeKnob } },
    ClickOrder { "AfterAKnobAndTheHostTakingTheFocus", { Step::clickRangeKnob, Step::hostTakesFocus } },
    ClickOrder { "AfterAToggleAndTheHostTakingTheFocus", { Step::clickHardKnee, Step::hostTakesFocus } },
    ClickOrder { "AfterTheHostsOwnWindow", { Step::clickHostWindow } },
    ClickOrder { "AfterAKnobAndTheHostsOwnWindow", { Step::clickRangeKnob, Step::clickHostWindow } },
    ClickOrder { "AfterAnEditAndTheHostTakingTheFocus", { Step::editAttack, Step::hostTakesFocus } },
    ClickOrder { "AfterAnEditAKnobAndTheHostTakingTheFocus", { Step::editAttack, Step::clickRangeKnob, Step::hostTakesFocus } },
    ClickOrder { "InAReopenedEditor", { Step::clickRangeKnob, Step::hostTakesFocus, Step::reopenEditor, Step::clickRangeKnob, Step::hostTakesFocus } },
    ClickOrder { "WhenTheHostAnswersTheClickWithItsOwnFocus", {}, true },
    ClickOrder { "AfterAKnobWhenTheHostAnswersTheClickWithItsOwnFocus", { Step::clickRangeKnob, Step::hostTakesFocus }, true }),
    CaseName {});

//==============================================================================
/** How the editor was used before a key is pressed, the key, and what Range shows then. */
struct KeyCase
{
    const char* name;
    bool typeIntoRange;      // the range label's text editor is opened and "-30" typed
    KeySym endOfEdit;        // the key that ends that edit, or NoSymbol
    std::vector<Step> then;  // clicks afterwards
    KeySym key;              // the key the editor does not use
    int hostKeyCode;         // that key for the host's framework
    const char* rangeAfter;
};

void PrintTo (const KeyCase& use, std::ostream* stream) { *stream << use.name; }

class HostedEditorKeys : public HostedEditorKeyboard,
                         public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (HostedEditorKeys, AKeyTheEditorDoesNotUseReachesTheHost)
{
    const auto& use = GetParam();

    if (use.typeIntoRange)
    {
        startTyping (rangeLabelCentre, rangeLabelText, "-30");
        ASSERT_FALSE (HasFatalFailure());
    }

    if (use.endOfEdit != NoSymbol)
        typeKey (use.endOfEdit);

    for (auto step : use.then)
        perform (step);

    EXPECT_TRUE (hostKeys.keyCodes.isEmpty()) << "a key reached the host before the one pressed for it";

    typeKey (use.key);
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return ! hostKeys.keyCodes.isEmpty(); })) << "the key did not reach the host";

    ASSERT_EQ (hostKeys.keyCodes.size(), 1);
    EXPECT_EQ (hostKeys.keyCodes.getFirst(), use.hostKeyCode);
    EXPECT_EQ (parameterNamed ("Range").getCurrentValueAsText(), use.rangeAfter);
    EXPECT_EQ (parameterNamed ("Hard knee").getValue(), 0.0f) << "the key pressed the toggle clicked before";
}

INSTANTIATE_TEST_SUITE_P (Keys, HostedEditorKeys, ::testing::Values (
    KeyCase { "SpaceAfterReturnEndsAnEdit", true, XK_Return, {}, XK_space, spaceKey, "-30.0 dB" },
    KeyCase { "SpaceAfterEscapeEndsAnEdit", true, XK_Escape, {}, XK_space, spaceKey, "-99.0 dB" },
    KeyCase { "SpaceAfterAClickOnAKnobEndsAnEdit", true, NoSymbol, { Step::clickRangeKnob }, XK_space, spaceKey, "-30.0 dB" },
    KeyCase { "ReturnAfterAnEditAndAClickOnAKnob", true, XK_Return, { Step::clickRangeKnob }, XK_Return, returnKey, "-30.0 dB" },
    KeyCase { "ReturnAfterAClickOnAKnob", false, NoSymbol, { Step::clickRangeKnob }, XK_Return, returnKey, "-99.0 dB" },
    KeyCase { "ReturnAfterAClickOnAToggle", false, NoSymbol, { Step::clickHardKnee, Step::clickHardKnee }, XK_Return, returnKey, "-99.0 dB" },
    KeyCase { "TabAfterAnEdit", true, XK_Return, {}, XK_Tab, tabKey, "-30.0 dB" }),
    CaseName {});

//==============================================================================
// The framework's own rule, compiled from the same patched sources into the plug-in and into
// this host: a component that took the keyboard focus while its window did not have the X focus
// keeps it when the window's focus-in notice arrives afterwards. (The plug-in's editor lets only
// text editors take the focus, so its own windows rarely meet this.)
TEST (HostWindowFocus, AComponentThatTookTheFocusBeforeTheFocusInNoticeKeepsIt)
{
    const XScreen screen;

    if (! screen.isUsable())
        GTEST_SKIP() << "no X display with the XTEST extension";

    tolerateXErrors();

    juce::Component window, otherWindow;
    juce::TextEditor first, second;
    first.setBounds (10, 10, 100, 24);
    second.setBounds (10, 50, 100, 24);
    window.addAndMakeVisible (first);
    window.addAndMakeVisible (second);
    window.setBounds (100, 500, 200, 100);
    otherWindow.setBounds (400, 500, 100, 100);

    for (auto* each : { &window, &otherWindow })
    {
        each->addToDesktop (0);
        each->setVisible (true);
    }

    // A notice the framework read from the server while it waited for a reply is handled with
    // the next event its windows get: the pointer moving over the window brings it in.
    int moves = 0;
    auto moveThePointer = [&]
    {
        screen.moveMouseTo (window.getScreenBounds().getCentre().translated (++moves % 2, 0));
        MessageLoop::runFor (100);
    };

    auto handleNoticesUntil = [&] (const std::function<bool()>& done)
    {
        return done() || MessageLoop::runUntil ([&] { moveThePointer(); return done(); });
    };

    // The window gets the X focus, and with it its first editor the keyboard focus.
    const auto windowId = (Window) (juce::pointer_sized_uint) window.getWindowHandle();
    const auto otherWindowId = (Window) (juce::pointer_sized_uint) otherWindow.getWindowHandle();
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return screen.isViewable (windowId) && screen.isViewable (otherWindowId); }))
        << "the windows were never shown";
    screen.focusWindow (windowId);
    ASSERT_TRUE (handleNoticesUntil ([&] { return first.hasKeyboardFocus (false); }));

    // The window loses the X focus, then its second editor takes it (and the X focus) at once.
    screen.focusWindow (otherWindowId);
    ASSERT_TRUE (handleNoticesUntil ([&] { return ! first.hasKeyboardFocus (false); }));
    second.grabKeyboardFocus();
    ASSERT_TRUE (second.hasKeyboardFocus (false));

    // Then the window's focus-in notice arrives: the server has given the window the focus, so
    // the notice is on its way, and comes in with one of the pointer's moves after that.
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return screen.focusedWindow() == windowId; }))
        << "the window never got the X focus back";

    for (int move = 0; move < 3; ++move)
        moveThePointer();
    EXPECT_TRUE (second.hasKeyboardFocus (false)) << "the window gave the focus back to the component that had it before";

    window.removeFromDesktop();
    otherWindow.removeFromDesktop();
}

//==============================================================================
// The preset menu, a window of its own, still takes the arrow keys and Return.
TEST_F (HostedEditorKeyboard, ThePresetMenuTakesArrowKeys)
{
    auto& range = parameterNamed ("Range");
    auto& release = parameterNamed ("Release");
    const auto rangeBefore = range.getValue(), releaseBefore = release.getValue();

    const auto button = editor->getScreenPosition() + presetsButtonCentre;
    const juce::Rectangle<int> besideThePointer (editor->getScreenBounds().getRight() + 5, button.y + 10, 30, 30);
    screen.moveMouseTo (button);
    MessageLoop::runFor (50);
    const auto before = screen.grab (besideThePointer);
    clickAt (button);

    ASSERT_TRUE (MessageLoop::runUntil ([&] { return ! differences (before, screen.grab (besideThePointer)).isEmpty(); }))
        << "no menu appeared";
    settle (besideThePointer);   // the menu drawn, and the keyboard focus where the menu put it

    // Two steps down reach a factory preset ("Default" is first), whichever item the pointer
    // had lit; each factory preset sets Range or Release away from the defaults.
    typeKey (XK_Down);
    typeKey (XK_Down);
    typeKey (XK_Return);

    EXPECT_TRUE (MessageLoop::runUntil ([&] { return range.getValue() != rangeBefore || release.getValue() != releaseBefore; }))
        << "the menu did not take the keys";
    EXPECT_TRUE (hostKeys.keyCodes.isEmpty()) << "the menu's keys reached the host";
}
} // namespace
