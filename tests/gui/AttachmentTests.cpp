// Parameter attachments on a real value-tree state: both directions, gestures, threads,
// button groups and the registry's messages.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HostNotificationRecorder.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/PlainParameterValues.h"
#include "tests/support/SmallTestProcessor.h"

#include "engine/FerrinAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using GuiTest::InspectableInterface;

namespace
{
/** An interface bound to the plug-in's own processor. */
class PlugInAttachments : public ::testing::Test
{
protected:
    // Registers the test element factories and binds the interface to the processor's state before
    // any load, so templates can name the test elements and their attachments can find the
    // parameters.
    PlugInAttachments()
    {
        GuiTest::registerTestFactories (interface);
        interface.valueTreeState = &processor.apvts;
    }

    // Loads a template and requires it to load without a message. ASSERT_TRUE here returns only
    // from this helper, not from the test, so a failed load goes on to the lookups that follow.
    void load (const char* xml)
    {
        interface.loadFromMemory (xml);
        ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    }

    // Looks a component up by id and casts it to the expected type. A missing id or a wrong type
    // throws instead of returning null, so GoogleTest reports the test as failed rather than
    // dereferencing null.
    template <typename Type>
    Type& find (const char* id)
    {
        auto* found = dynamic_cast<Type*> (interface.findComponentById (&interface, id));

        if (found == nullptr)
            throw std::runtime_error (std::string ("no component ") + id);

        return *found;
    }

    // Looks up a parameter by its id on the plug-in's processor.
    juce::RangedAudioParameter& parameter (const char* id) { return PlainParameterValues::parameter (processor, id); }

    // Declared before host and interface, so it is built first and destroyed last: the interface
    // and its attachments go before the state they are bound to.
    FerrinAudioProcessor processor;
    HostNotificationRecorder host { processor };
    InspectableInterface interface;
};

/** A mouse event on the component at x (and half its height), the left button down. */
juce::MouseEvent mouseAt (juce::Component& component, float x, float downX)
{
    // The event time and the mouse-down time are the same moment. The last argument marks the
    // mouse as dragged whenever x differs from downX. For example, mouseAt (slider, 60, 20) gives
    // a left-button event at (60, height/2) with the mouse down at (20, height/2), counted as a
    // drag.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position (x, (float) component.getHeight() * 0.5f);
    const juce::Point<float> downPosition (downX, position.y);

    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, 1,
             ! juce::approximatelyEqual (x, downX) };
}

//==============================================================================
TEST_F (PlugInAttachments, SliderTakesTheParametersRangeAndValue)
{
    // Set before the load, so the slider is built already showing 120 on the release's 0..500
    // range.
    PlainParameterValues::set (processor, "release", 120.0f);
    load ("<gui><fader id='f' param='release'/></gui>");

    auto& slider = find<juce::Slider> ("f");
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 500.0);
    EXPECT_NEAR (slider.getValue(), 120.0, 1.0e-3);
}

// Automation arrives on another thread. The control may change only once the message loop delivers
// the update.
TEST_F (PlugInAttachments, SliderFollowsAutomationFromAnotherThreadOnceTheMessageLoopRuns)
{
    load ("<gui><fader id='f' param='attack'/></gui>");
    auto& slider = find<juce::Slider> ("f");
    ASSERT_EQ (slider.getValue(), 0.0);

    // 0.5 is normalised; on the attack's 0..500 range it is the plain 250 awaited below.
    std::thread automation ([this] { parameter ("attack").setValueNotifyingHost (0.5f); });
    automation.join();

    // Nothing reaches the control off the message thread.
    EXPECT_EQ (slider.getValue(), 0.0);

    EXPECT_TRUE (MessageLoop::runUntil ([&] { return std::abs (slider.getValue() - 250.0) < 1.0e-3; }));
}

// With the lock on, moving the low crossover drags the high one on the same thread. The high
// slider must catch up only through the message loop.
TEST_F (PlugInAttachments, CrossoverLockMovesTheOtherSliderOnlyThroughTheMessageLoop)
{
    load ("<gui><fader id='low' param='crossover-low'/><fader id='high' param='crossover-high'/></gui>");
    auto& high = find<juce::Slider> ("high");
    const auto highBefore = high.getValue();

    PlainParameterValues::set (processor, "crossover-lock", 1.0f);

    // The lock moves the high crossover on the thread on which the low one changed.
    std::thread automation ([this] { PlainParameterValues::set (processor, "crossover-low", 1000.0f); });
    automation.join();

    const auto highNow = PlainParameterValues::get (processor, "crossover-high");
    // The margin of 100 shows that the lock actually moved the high crossover, so the unchanged
    // slider value below means something.
    ASSERT_GT (highNow, highBefore + 100.0f);
    EXPECT_EQ (high.getValue(), highBefore);

    EXPECT_TRUE (MessageLoop::runUntil ([&] { return std::abs (high.getValue() - highNow) < 1.0e-2; }));
    EXPECT_NEAR (find<juce::Slider> ("low").getValue(), 1000.0, 1.0e-2);
}

// Down at 20, drags to 60 and 100, then up at 100 should make one begin and one end gesture around
// at least two value changes.
TEST_F (PlugInAttachments, DragIsOneGesture)
{
    load ("<gui><fader id='f' param='mix' width='200'/></gui>");
    auto& slider = find<juce::Slider> ("f");
    auto& mix = parameter ("mix");
    // Drops whatever the load and the binding told the host, so the counts cover only the drag.
    host.clear();

    slider.mouseDown (mouseAt (slider, 20.0f, 20.0f));
    slider.mouseDrag (mouseAt (slider, 60.0f, 20.0f));
    slider.mouseDrag (mouseAt (slider, 100.0f, 20.0f));
    slider.mouseUp (mouseAt (slider, 100.0f, 20.0f));

    EXPECT_EQ (host.countGestures (mix, true), 1);
    EXPECT_EQ (host.countGestures (mix, false), 1);
    EXPECT_GE (host.changesOf (mix).size(), 2u);
    // The slider and the parameter must agree in plain units after the gesture ends.
    EXPECT_NEAR (slider.getValue(), PlainParameterValues::get (processor, "mix"), 1.0e-4);
    EXPECT_LT (PlainParameterValues::get (processor, "mix"), 0.9f);
}

//==============================================================================
struct TypedCase
{
    // The text put into the label's editor before it is closed.
    const char* typed;
    float attackAfter;   ///< the attack time (ms) in force afterwards; it starts at 0
    // How many begin gestures, and equally how many end gestures, the edit must send.
    int gestures;
    // The label's text once the editor has closed, which is always the parameter's own text.
    const char* shown;
};

class TypedIntoALabel : public PlugInAttachments,
                        public ::testing::WithParamInterface<TypedCase>
{
};

// The label commits typed text through the parameter's own text parsing, clamped to its range. A
// text that leaves the value unchanged sends no gesture.
TEST_P (TypedIntoALabel, GoesThroughTheParametersParsingWithinItsRange)
{
    load ("<gui><text id='t' param='attack' editable='true'/></gui>");
    auto& label = find<juce::Label> ("t");
    // The attack starts at 0, which the parameter shows as "0.0 ms".
    EXPECT_EQ (label.getText(), "0.0 ms");
    host.clear();

    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText (GetParam().typed);
    // false keeps the editor's contents, so the typed text is committed rather than discarded.
    label.hideEditor (false);

    EXPECT_FLOAT_EQ (PlainParameterValues::get (processor, "attack"), GetParam().attackAfter);
    EXPECT_EQ (host.countGestures (parameter ("attack"), true), GetParam().gestures);
    EXPECT_EQ (host.countGestures (parameter ("attack"), false), GetParam().gestures);
    EXPECT_EQ (label.getText(), GetParam().shown);
}

// "1000 ms" is clamped to the top of the range, 500. "-20" is clamped to 0, which is already in
// force, so no gesture is sent. "fast" and "nan" change nothing, and the label goes back to the
// parameter's text.
INSTANTIATE_TEST_SUITE_P (Cases, TypedIntoALabel, ::testing::Values (
    TypedCase { "120", 120.0f, 1, "120.0 ms" },
    TypedCase { "37.5 ms", 37.5f, 1, "37.5 ms" },
    TypedCase { "1000 ms", 500.0f, 1, "500.0 ms" },   // beyond the range: its end
    TypedCase { "-20", 0.0f, 0, "0.0 ms" },           // the value in force: no gesture
    TypedCase { "0", 0.0f, 0, "0.0 ms" },
    TypedCase { "fast", 0.0f, 0, "0.0 ms" },
    TypedCase { "nan", 0.0f, 0, "0.0 ms" }));

// A label that is not editable shows the parameter's text. Set on this thread, the label changes
// without running the message loop.
TEST_F (PlugInAttachments, LabelShowsTheParametersTextForAutomation)
{
    load ("<gui><text id='t' param='range'/></gui>");
    auto& label = find<juce::Label> ("t");
    // The default plain value of range, 99, is shown negated as "-99.0 dB", just as 42 is shown as
    // "-42.0 dB" below.
    EXPECT_EQ (label.getText(), "-99.0 dB");

    PlainParameterValues::set (processor, "range", 42.0f);
    EXPECT_EQ (label.getText(), "-42.0 dB");
}

TEST_F (PlugInAttachments, ToggleFollowsTheSwitchAndAClickSetsIt)
{
    load ("<gui><check id='c' param='hardknee'/></gui>");
    auto& button = find<juce::ToggleButton> ("c");
    EXPECT_FALSE (button.getToggleState());

    // Automation on this thread turns the toggle on at once.
    PlainParameterValues::set (processor, "hardknee", 1.0f);
    EXPECT_TRUE (button.getToggleState());

    host.clear();
    // The click's change reaches the parameter only through the message loop, hence the wait. It
    // counts as one gesture.
    button.triggerClick();
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return PlainParameterValues::get (processor, "hardknee") < 0.5f; }));
    EXPECT_EQ (host.countGestures (parameter ("hardknee"), true), 1);
    EXPECT_FALSE (button.getToggleState());
}

//==============================================================================
struct MissingParameterCase
{
    const char* kind;
    const char* message;
};

class MissingParameter : public PlugInAttachments,
                         public ::testing::WithParamInterface<MissingParameterCase>
{
};

// Each kind of attachment, given the unknown id "nope", must leave exactly its own message and
// register nothing.
TEST_P (MissingParameter, IsWarnedAboutByKind)
{
    // These controls are never registered, so they can be local to the test.
    juce::ToggleButton button;
    juce::Slider slider;
    juce::ComboBox combo;
    juce::Label label;
    auto& registry = interface.attachments;
    const juce::String kind (GetParam().kind);

    if (kind == "button")       registry.addButtonAttachment ("nope", &button);
    if (kind == "group")        registry.addButtonGroupAttachment ("nope", &button, 1.0f);
    if (kind == "combo")        registry.addComboAttachment ("nope", &combo);
    if (kind == "slider")       registry.addSliderAttachment ("nope", &slider);
    if (kind == "label")        registry.addLabelAttachment ("nope", &label);

    EXPECT_TRUE (interface.hasOnlyMessage (0, GetParam().message)) << interface.messageTexts().joinIntoString ("|");
    EXPECT_EQ (registry.getNumAttachments(), 0);

    // Without a state, the state is what is missing, once per call.
    interface.clearMessages();
    // Without a value tree state, each add call reports the missing state on its own: two calls
    // give two identical messages.
    interface.valueTreeState = nullptr;
    registry.addSliderAttachment ("attack", &slider);
    registry.addLabelAttachment ("attack", &label);
    EXPECT_EQ (interface.messageTexts().joinIntoString ("|"),
               "Can't add attachment without a value tree state!|Can't add attachment without a value tree state!");
    EXPECT_EQ (registry.getNumAttachments(), 0);
}

INSTANTIATE_TEST_SUITE_P (Kinds, MissingParameter, ::testing::Values (
    MissingParameterCase { "button", "Non-existing parameter for button: nope" },
    MissingParameterCase { "group", "Non-existing parameter for button group: nope" },
    MissingParameterCase { "combo", "Non-existing parameter for combo: nope" },
    MissingParameterCase { "slider", "Non-existing parameter for slider: nope" },
    MissingParameterCase { "label", "Non-existing parameter for label: nope" }));

// Ids are matched case-sensitively, so "Attack" does not find "attack". The fader is still built,
// as the interface's only child, just without a binding.
TEST_F (PlugInAttachments, ParameterIdsMatchExactly)
{
    interface.loadFromMemory ("<gui><fader id='f' param='Attack'/></gui>");
    EXPECT_TRUE (interface.hasOnlyMessage (0, "Non-existing parameter for slider: Attack"));
    EXPECT_EQ (interface.getNumChildComponents(), 1);
}

// A control keeps its first binding: the second add call is refused with a message, and the
// registry still holds one attachment.
TEST_F (PlugInAttachments, SecondAttachmentForAControlIsRefused)
{
    juce::Slider slider;
    interface.attachments.addSliderAttachment ("attack", &slider);
    interface.attachments.addSliderAttachment ("release", &slider);

    EXPECT_TRUE (interface.hasOnlyMessage (1, "Component already has an attachment with parameter \"release\"!"));
    EXPECT_EQ (interface.attachments.getNumAttachments(), 1);
    EXPECT_EQ (juce::String (interface.attachments.getAttachment (&slider)->getParameterID()), "attack");

    // The first binding keeps working; the refused one follows nothing.
    PlainParameterValues::set (processor, "attack", 100.0f);
    // The refused binding must not move the slider, so it still shows the attack's 100.
    PlainParameterValues::set (processor, "release", 400.0f);
    EXPECT_NEAR (slider.getValue(), 100.0, 1.0e-3);

    // The slider is local to the test and dies before the fixture, so its binding is removed
    // first.
    interface.attachments.clear();
}

// addItemList starts the item ids at 1. The binding maps the parameter's plain 0 and 1 to item
// indices 0 and 1.
TEST_F (PlugInAttachments, ComboFollowsAnIntParameter)
{
    juce::ComboBox combo;
    combo.addItemList ({ "Limiter", "Clipper" }, 1);
    interface.attachments.addComboAttachment ("limiter", &combo);
    EXPECT_EQ (combo.getSelectedItemIndex(), 1);   // the default: the clipper

    PlainParameterValues::set (processor, "limiter", 0.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 0);

    // sendNotificationSync makes the combo's change reach the parameter before the next line, with
    // no message loop run.
    combo.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (PlainParameterValues::get (processor, "limiter"), 1.0f);
    // The combo is local to the test, so its binding is removed before it goes.
    interface.attachments.clear();
}

//==============================================================================
/** Button groups need a parameter with more than two values. */
class ButtonGroups : public ::testing::Test
{
protected:
    // Same setup as PlugInAttachments, but on the small processor, whose "choice" parameter takes
    // the plain values 0, 1 and 2.
    ButtonGroups()
    {
        GuiTest::registerTestFactories (interface);
        interface.valueTreeState = &processor.apvts;
    }

    // Expects the radio with id "r" followed by i to exist; the cast is not checked.
    juce::ToggleButton& radio (int i)
    {
        return *dynamic_cast<juce::ToggleButton*> (interface.findComponentById (&interface, "r" + juce::String (i)));
    }

    // One character per radio, in the order r0, r1, r2. For example, "100" means only r0 is on.
    juce::String onStates()
    {
        juce::String states;

        for (int i = 0; i < 3; ++i)
            states << (radio (i).getToggleState() ? "1" : "0");

        return states;
    }

    // The choice parameter's plain value, converted from its normalised value.
    float choice() { return processor.apvts.getParameter ("choice")->convertFrom0to1 (processor.apvts.getParameter ("choice")->getValue()); }

    // Converts a plain value to normalised and sets it as automation would, on this thread.
    void setChoice (float plain)
    {
        auto* p = processor.apvts.getParameter ("choice");
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Three choice elements bound to one parameter, one for each of its plain values 0, 1 and 2.
    static constexpr const char* threeRadios = "<gui><column>"
                                               "<choice id='r0' param='choice' value='0'/>"
                                               "<choice id='r1' param='choice' value='1'/>"
                                               "<choice id='r2' param='choice' value='2'/>"
                                               "</column></gui>";

    // Declared first for the same reason as in PlugInAttachments: the interface is destroyed
    // before the state it is bound to.
    SmallTestProcessor processor;
    HostNotificationRecorder host { processor };
    InspectableInterface interface;
};

TEST_F (ButtonGroups, ThreeRadiosShareOneGroupThatFollowsTheParameter)
{
    interface.loadFromMemory (threeRadios);
    ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    // One group, stored under the first radio; one radio group number, from 1000 on.
    EXPECT_EQ (interface.attachments.getNumAttachments(), 1);
    EXPECT_NE (interface.attachments.getAttachment (&radio (0)), nullptr);
    EXPECT_EQ (interface.attachments.getAttachment (&radio (1)), nullptr);
    EXPECT_GE (radio (0).getRadioGroupId(), 1000);
    EXPECT_EQ (radio (1).getRadioGroupId(), radio (0).getRadioGroupId());
    EXPECT_EQ (radio (2).getRadioGroupId(), radio (0).getRadioGroupId());
    EXPECT_EQ (onStates(), "100");

    // A click on the third sets 2 as one gesture; the others turn off.
    auto& parameter = *processor.apvts.getParameter ("choice");
    host.clear();
    radio (2).triggerClick();
    // The click reaches the parameter through the message loop, so the test waits until the value
    // is 2.
    EXPECT_TRUE (MessageLoop::runUntil ([this] { return choice() == 2.0f; }));
    EXPECT_EQ (host.countGestures (parameter, true), 1);
    EXPECT_EQ (host.countGestures (parameter, false), 1);
    EXPECT_EQ (onStates(), "001");

    // Automation to 1 turns on only the second.
    setChoice (1.0f);
    // Automation on this thread updates every radio at once, with no loop run.
    EXPECT_EQ (onStates(), "010");

    // A click on the radio that is on changes nothing and sends no gesture.
    host.clear();
    radio (1).triggerClick();
    // Delivers anything the click posted before checking that nothing changed.
    MessageLoop::runPending();
    EXPECT_EQ (choice(), 1.0f);
    EXPECT_EQ (host.countGestures (parameter, true), 0);
}

TEST_F (ButtonGroups, ValuesThatTheParameterDoesNotHoldLeaveEveryButtonOff)
{
    // The choice parameter holds neither 5 nor 0.5, so r0 and r1 stay off. r2 is bound to "level"
    // for 0.3.
    interface.loadFromMemory ("<gui><choice id='r0' param='choice' value='5'/><choice id='r1' param='choice' value='0.5'/>"
                              "<choice id='r2' param='level' value='0.3'/></gui>");
    EXPECT_FALSE (radio (0).getToggleState());
    EXPECT_FALSE (radio (1).getToggleState());

    // A click sets the nearest legal value, which is not the button's own: it shows off.
    radio (2).triggerClick();
    auto* level = processor.apvts.getParameter ("level");
    // The click asks for 0.3, and the parameter stores its nearest legal value, 0.5, so r2 does
    // not stand for what is stored.
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return level->convertFrom0to1 (level->getValue()) == 0.5f; }));
    // Lets any toggle update posted after the change arrive before r2's state is checked.
    MessageLoop::runPending();
    EXPECT_FALSE (radio (2).getToggleState());
}

//==============================================================================
struct GroupValueCase
{
    // The case's name, turned into the test's name by CaseName.
    const char* name;
    const char* value;   ///< the "value" text of a radio
};

/** Two radios in one group, the second standing for the value under test. */
class RadioPair : public ButtonGroups
{
protected:
    /** A radio that stands for 1, then the radio of this case, in one radio group. */
    void loadPair (const char* secondValue)
    {
        // Both radios carry group 3 and are bound to choice. r0 stands for 1, and r1 for the value
        // of the case.
        interface.loadFromMemory ((juce::String ("<gui><column>")
                                   + "<radio id='r0' group='3' param='choice' value='1'/>"
                                   + "<radio id='r1' group='3' param='choice' value='" + secondValue + "'/>"
                                   + "</column></gui>").toRawUTF8());
        ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    }

    juce::String pairStates() { return juce::String (radio (0).getToggleState() ? "1" : "0") + (radio (1).getToggleState() ? "1" : "0"); }

    // Clicks radio i and delivers what the click posted, so the checks that follow see the
    // parameter's new value.
    void click (int i)
    {
        radio (i).triggerClick();
        MessageLoop::runPending();
    }
};

class NonFiniteGroupValue : public RadioPair,
                            public ::testing::WithParamInterface<GroupValueCase> {};

// A radio whose value does not read as a finite float is left out of the group's values. It never
// selects anything and never shows as on.
TEST_P (NonFiniteGroupValue, IsLeftOutOfTheGroupsValues)
{
    loadPair (GetParam().value);

    // The parameter stands at 0, which neither radio stands for.
    ASSERT_EQ (choice(), 0.0f);
    // The parameter starts at plain 0, which neither radio stands for, so both are off.
    EXPECT_EQ (pairStates(), "00");

    // A click on it changes nothing, tells the host nothing, and does not leave it on.
    host.clear();
    click (1);
    EXPECT_EQ (choice(), 0.0f);
    EXPECT_TRUE (host.changes.empty());
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (pairStates(), "00");

    // The other radio works, and a click on this one does not take the selection away.
    click (0);
    EXPECT_EQ (choice(), 1.0f);
    EXPECT_EQ (pairStates(), "10");

    host.clear();
    click (1);
    EXPECT_EQ (choice(), 1.0f);
    EXPECT_TRUE (host.changes.empty());
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (pairStates(), "10");

    // No value of the parameter shows it as selected.
    for (const auto plain : { 0.0f, 1.0f, 2.0f })
    {
        setChoice (plain);
        EXPECT_FALSE (radio (1).getToggleState()) << plain;
    }
}

// "1e39" and "-1e39" are finite as doubles and beyond the range of the float a value is kept in.
INSTANTIATE_TEST_SUITE_P (Values, NonFiniteGroupValue, ::testing::Values (
    GroupValueCase { "NaN", "nan" },
    GroupValueCase { "NaNInCapitals", "NaN" },
    GroupValueCase { "Infinity", "inf" },
    GroupValueCase { "MinusInfinity", "-inf" },
    GroupValueCase { "InfinitySpelledOut", "Infinity" },
    GroupValueCase { "BeyondFloat", "1e39" },
    GroupValueCase { "BeyondFloatNegative", "-1e39" }),
    CaseName());

// Text that is no number at all reads as 0, as every number attribute does: a value like any other.
TEST_F (RadioPair, TextThatIsNoNumberStandsForZero)
{
    // "none" reads as 0, which the parameter holds from the start, so r1 is on at once.
    loadPair ("none");
    EXPECT_EQ (pairStates(), "01");

    click (0);
    EXPECT_EQ (choice(), 1.0f);
    EXPECT_EQ (pairStates(), "10");

    auto& parameter = *processor.apvts.getParameter ("choice");
    host.clear();
    // The click moves choice from 1 back to 0 as one gesture.
    click (1);
    EXPECT_EQ (choice(), 0.0f);
    EXPECT_EQ (host.countGestures (parameter, true), 1);
    EXPECT_EQ (pairStates(), "01");
}

// Radio group numbers keep counting across loads: clear does not reset the counter, so a reload
// gets the next number.
TEST_F (ButtonGroups, ReloadedTemplateGetsTheNextNumber)
{
    interface.loadFromMemory (threeRadios);
    const auto first = radio (0).getRadioGroupId();

    interface.clear();
    interface.loadFromMemory (threeRadios);
    EXPECT_EQ (radio (0).getRadioGroupId(), first + 1);
}

TEST_F (ButtonGroups, ClearDetachesEveryButtonOfTheGroup)
{
    // One group attachment spans all three buttons, so the registry counts one attachment.
    juce::ToggleButton buttons[3];
    auto& registry = interface.attachments;

    for (int i = 0; i < 3; ++i)
        registry.addButtonGroupAttachment ("choice", &buttons[i], (float) i);

    EXPECT_EQ (registry.getNumAttachments(), 1);

    // A button that joined a group is no key: a later attachment for it is accepted.
    registry.addButtonAttachment ("on", &buttons[2]);
    EXPECT_EQ (registry.getNumAttachments(), 2);
    EXPECT_TRUE (interface.messages.isEmpty());

    registry.clear();
    EXPECT_EQ (registry.getNumAttachments(), 0);

    // No listener is left on the buttons, and they keep their radio group.
    buttons[1].setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (choice(), 0.0f);
    EXPECT_GE (buttons[0].getRadioGroupId(), 1000);
}

TEST_F (ButtonGroups, RefusedGroupJoinsNothing)
{
    juce::ToggleButton button;
    interface.attachments.addButtonAttachment ("on", &button);
    // Refused because the button already has a binding: it must not join a radio group, and no
    // group may be recorded for choice.
    interface.attachments.addButtonGroupAttachment ("choice", &button, 2.0f);

    EXPECT_TRUE (interface.hasOnlyMessage (1, "Component already has an attachment with parameter \"choice\"!"));
    EXPECT_EQ (button.getRadioGroupId(), 0);
    EXPECT_EQ (interface.attachments.findGroupAttachment ("choice"), nullptr);
    // Removes the first binding before the local button is destroyed.
    interface.attachments.clear();
}

/** Run in a process of its own by the test below. */
TEST (RadioGroupNumbers, DISABLED_FirstGroupsOfAProcess)
{
    // Disabled so that it runs only in the child process started below, where no earlier load has
    // used a group number.
    SmallTestProcessor processor;
    InspectableInterface interface;
    GuiTest::registerTestFactories (interface);
    interface.valueTreeState = &processor.apvts;

    // Two elements bound to different parameters give two groups, numbered 1000 and 1001 in load
    // order.
    interface.loadFromMemory ("<gui><choice id='a' param='choice' value='0'/><choice id='b' param='level' value='1'/></gui>");
    EXPECT_EQ (dynamic_cast<juce::Button*> (interface.findComponentById (&interface, "a"))->getRadioGroupId(), 1000);
    EXPECT_EQ (dynamic_cast<juce::Button*> (interface.findComponentById (&interface, "b"))->getRadioGroupId(), 1001);
}

TEST (RadioGroupNumbers, StartAt1000InEveryProcess)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;
    // Runs this same executable with a filter for the disabled test, and with the flag that lets a
    // disabled test run.
    ASSERT_TRUE (child.start (juce::StringArray { self.getFullPathName(),
                                                  "--gtest_filter=RadioGroupNumbers.DISABLED_FirstGroupsOfAProcess",
                                                  "--gtest_also_run_disabled_tests" }));
    // Reads the child's output until it closes, then waits up to 30 seconds for the child to exit.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // A filter that matched nothing would also exit with 0. Looking for the passed line proves
    // that the test really ran.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
} // namespace
