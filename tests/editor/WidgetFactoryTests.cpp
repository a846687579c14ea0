// The editor's widget factories, through an interface that loads templates: sizes, attributes,
// parameter bindings, events and the warnings of a binding that cannot be made.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SmallTestProcessor.h"

#include "editor/FerrinAudioProcessorEditor.h"
#include "editor/LEDComponent.h"
#include "editor/MeterComponent.h"
#include "editor/SmallButton.h"
#include "editor/SmallToggleButton.h"
#include "editor/SwitchComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using GuiTest::InspectableInterface;

namespace
{
class WidgetFactories : public ::testing::Test,
                        protected GuiTest::ElementHost
{
protected:
    WidgetFactories()
    {
        FerrinAudioProcessorEditor::registerElements (interface);
    }

    /** Clicks the button and lets the click's message arrive. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        MessageLoop::runPending();
    }

    float on() const { return processor.apvts.getRawParameterValue ("on")->load(); }
};

//==============================================================================
struct SizeCase
{
    const char* name;
    const char* element;
    int width, height;
};

class WidgetSize : public WidgetFactories,
                   public ::testing::WithParamInterface<SizeCase> {};

// Loads one element, requires that the load logged nothing, then compares the built component's
// bounds with the case's width and height.
TEST_P (WidgetSize, IsTheWidgetsOwnUnlessTheElementGivesOne)
{
    load (GetParam().element);
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    // The search starts at the interface itself, and the element always carries the id e;
    // dereferencing the result requires that the element was built.
    const auto& component = *interface.findComponentById (&interface, "e");
    EXPECT_EQ (component.getWidth(), GetParam().width);
    EXPECT_EQ (component.getHeight(), GetParam().height);
}

// An LED gets a 24 x 24 size of its own, while a meter or switch gets none and stays 0 x 0; width
// and height attributes replace the default in each case.
INSTANTIATE_TEST_SUITE_P (Elements, WidgetSize, ::testing::Values (
    SizeCase { "Led",            "<led id='e'/>",                           24, 24 },
    SizeCase { "LedSized",       "<led id='e' width='40' height='30'/>",    40, 30 },
    SizeCase { "Meter",          "<meter id='e'/>",                         0, 0 },
    SizeCase { "MeterSized",     "<meter id='e' width='12' height='90'/>",  12, 90 },
    SizeCase { "Switch",         "<switch id='e'/>",                        0, 0 },
    SizeCase { "SwitchSized",    "<switch id='e' width='75' height='22'/>", 75, 22 }),
    CaseName());

// Before any value is pushed, a fresh meter reports zero for both values and for the threshold,
// and a fresh LED reports a level of zero.
TEST_F (WidgetFactories, MeterAndLedStartAtZero)
{
    load ("<meter id='m' width='10' height='100'/><led id='l'/>");

    const auto& meter = find<MeterComponent> ("m");
    EXPECT_EQ (meter.getValueA(), 0.0f);
    EXPECT_EQ (meter.getValueB(), 0.0f);
    EXPECT_EQ (meter.getThreshold(), 0.0f);
    EXPECT_EQ (find<LEDComponent> ("l").getLevel(), 0.0f);
}

//==============================================================================
TEST_F (WidgetFactories, SwitchCaptionsComeFromTextAAndTextB)
{
    // Element s sets both captions, d sets neither, e sets both to empty and o sets only B; the
    // element text Ignored never becomes a caption.
    load ("<switch id='s' text-a='Off' text-b='On'>Ignored</switch>"
          "<switch id='d'>Ignored</switch>"
          "<switch id='e' text-a='' text-b=''/>"
          "<switch id='o' text-b='Wide'/>");

    // An empty attribute counts as absent: e falls back to A and B just as d does.
    const struct { const char* id; const char* a; const char* b; } expected[] =
    {
        { "s", "Off", "On" }, { "d", "A", "B" }, { "e", "A", "B" }, { "o", "A", "Wide" }
    };

    for (const auto& e : expected)
    {
        const auto& theSwitch = find<SwitchComponent> (e.id);
        EXPECT_EQ (theSwitch.getTextA(), e.a) << e.id;
        EXPECT_EQ (theSwitch.getTextB(), e.b) << e.id;
    }
}

TEST_F (WidgetFactories, SwitchFollowsItsParameterAndMovesItOnClick)
{
    // The switch is bound to the processor's "on" parameter, which starts at 0, so the switch
    // starts off.
    load ("<switch id='s' param='on'/>");
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto& theSwitch = find<SwitchComponent> ("s");
    EXPECT_FALSE (theSwitch.getToggleState());

    // setValueNotifyingHost takes a normalised value, and the switch follows at once, without
    // running the message loop.
    processor.apvts.getParameter ("on")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (theSwitch.getToggleState());

    // Each click flips the toggle and writes the new state back through the attachment: off gives
    // 0, on gives 1.
    click (theSwitch);
    EXPECT_FALSE (theSwitch.getToggleState());
    EXPECT_EQ (on(), 0.0f);

    click (theSwitch);
    EXPECT_EQ (on(), 1.0f);
}

TEST_F (WidgetFactories, SmallToggleBindsAndSmallButtonDoesNot)
{
    // Both elements name the "on" parameter, but only the toggle gets an attachment; the small
    // button's param attribute is dropped without any message, as the empty message list shows.
    load ("<smalltoggle id='t' param='on'/><smallbutton id='b' param='on'/>");
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");

    auto& toggle = find<SmallToggleButton> ("t");
    auto& button = find<SmallButton> ("b");
    EXPECT_NE (interface.attachments.getAttachment (&toggle), nullptr);
    EXPECT_EQ (interface.attachments.getAttachment (&button), nullptr);

    // The button neither toggles nor moves the parameter; the toggle does both.
    click (button);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (on(), 0.0f);

    click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (on(), 1.0f);
}

//==============================================================================
struct IconCase
{
    const char* name;
    const char* element;
    // 0 or 1, the icon set that the icons attribute selects.
    int iconSet, icon;
    juce::juce_wchar glyph;   ///< 0 for none
};

class SmallButtonIcons : public WidgetFactories,
                         public ::testing::WithParamInterface<IconCase> {};

// The icons attribute chooses the set, the icon attribute the number within it, and the element
// text stays the button's caption whatever icon is shown.
TEST_P (SmallButtonIcons, ComeFromIconsAndIcon)
{
    load (GetParam().element);

    const auto& button = find<SmallButton> ("e");
    EXPECT_EQ (button.getIconSet(), GetParam().iconSet);
    EXPECT_EQ (button.getIcon(), GetParam().icon);
    // A glyph of 0 in the case stands for an empty string, not a one-character string.
    EXPECT_EQ (button.getGlyph(), GetParam().glyph == 0 ? juce::String() : juce::String::charToString (GetParam().glyph));
    EXPECT_EQ (button.getButtonText(), "Menu");
}

// With no icons attribute, or an unknown set name, set 0 is used; an empty or non-numeric icon
// becomes 0; icon 10 in set 1 gives no glyph; smalltoggle reads the same two attributes as
// smallbutton.
INSTANTIATE_TEST_SUITE_P (Attributes, SmallButtonIcons, ::testing::Values (
    IconCase { "Nothing",          "<smallbutton id='e'>Menu</smallbutton>",                                0, 0,  0xF140 },
    IconCase { "Fontaudio1",       "<smallbutton id='e' icons='fontaudio' icon='1'>Menu</smallbutton>",     0, 1,  0xF16D },
    IconCase { "Forkawesome9",     "<smallbutton id='e' icons='forkawesome' icon='9'>Menu</smallbutton>",   1, 9,  0xF0C9 },
    IconCase { "Forkawesome10",    "<smallbutton id='e' icons='forkawesome' icon='10'>Menu</smallbutton>",  1, 10, 0 },
    IconCase { "ForkawesomeEmpty", "<smallbutton id='e' icons='forkawesome' icon=''>Menu</smallbutton>",    1, 0,  0xF03A },
    IconCase { "UnknownSetIsFontaudio", "<smallbutton id='e' icons='material' icon='1'>Menu</smallbutton>", 0, 1,  0xF16D },
    IconCase { "IconNotANumber",   "<smallbutton id='e' icons='forkawesome' icon='x'>Menu</smallbutton>",   1, 0,  0xF03A },
    IconCase { "ToggleForkawesome2", "<smalltoggle id='e' icons='forkawesome' icon='2'>Menu</smalltoggle>", 1, 2,  0xF0CB }),
    CaseName());

//==============================================================================
TEST_F (WidgetFactories, ClicksReachTheSinkOnlyWithEvents)
{
    // Three elements opt into events and three otherwise identical elements do not; every element
    // is clicked once.
    load ("<switch id='s' events='true'/><smallbutton id='b' events='true'/><smalltoggle id='t' events='true'/>"
          "<switch id='s2'/><smallbutton id='b2'/><smalltoggle id='t2'/>");

    for (auto* id : { "s", "b", "t", "s2", "b2", "t2" })
        click (find<juce::Button> (id));

    // The sink holds "loaded" from the load, then one "click <id>" per opted-in element in click
    // order; the three elements without events add nothing.
    EXPECT_EQ (sink.events, juce::StringArray ("loaded", "click s", "click b", "click t"));
}

TEST_F (WidgetFactories, EventsWithoutASinkAddNoListener)
{
    // The interface refuses such an element before any factory runs; called directly, the
    // factories must still add no listener.
    interface.eventSink = nullptr;
    // The bare element goes straight to FactoryParams, so events='true' is read without the
    // interface's check for a sink.
    const auto element = juce::parseXML ("<e events='true'/>");
    const vf::gui::FactoryParams params (*element);
    ASSERT_TRUE (params.events);

    // The factories run while eventSink is null; each unique_ptr takes ownership of the raw
    // component that a factory returns.
    std::unique_ptr<juce::Component> made[] =
    {
        std::unique_ptr<juce::Component> (createSwitchComponent (interface, params)),
        std::unique_ptr<juce::Component> (createSmallButton (interface, params)),
        std::unique_ptr<juce::Component> (createSmallToggleButton (interface, params))
    };

    // The sink is restored only after the components exist, so any listener that a factory added
    // anyway would now report the clicks into it.
    interface.eventSink = &sink;

    for (auto& component : made)
        click (dynamic_cast<juce::Button&> (*component));

    EXPECT_TRUE (sink.events.isEmpty()) << sink.events.joinIntoString ("|");
}

//==============================================================================
struct UnboundCase
{
    const char* name;
    const char* element;
    // When false, the interface's value tree state is cleared before the load.
    bool withState;
    // The exact text the load must log for this case.
    const char* warning;
};

class UnboundWidget : public WidgetFactories,
                      public ::testing::WithParamInterface<UnboundCase> {};

TEST_P (UnboundWidget, GetsTheRegistrysWarningAndNoAttachment)
{
    if (! GetParam().withState)
        interface.valueTreeState = nullptr;

    load (GetParam().element);

    // The case's warning must be what the load logs, joined texts shown on failure.
    EXPECT_TRUE (interface.hasOnlyMessage (0, GetParam().warning)) << interface.messageTexts().joinIntoString ("|");

    // The widget is still built even though binding failed.
    auto& button = find<juce::Button> ("e");
    EXPECT_EQ (interface.attachments.getAttachment (&button), nullptr);

    // Without an attachment, a click leaves the "on" parameter at 0.
    click (button);
    EXPECT_EQ (on(), 0.0f);
}

// An unknown parameter name and a missing value tree state each give their own warning, for both
// the switch and the smalltoggle.
INSTANTIATE_TEST_SUITE_P (Bindings, UnboundWidget, ::testing::Values (
    UnboundCase { "SwitchUnknownParameter",      "<switch id='e' param='nope'/>",      true,  "Non-existing parameter for button: nope" },
    UnboundCase { "SmallToggleUnknownParameter", "<smalltoggle id='e' param='nope'/>", true,  "Non-existing parameter for button: nope" },
    UnboundCase { "SwitchWithoutState",          "<switch id='e' param='on'/>",        false, "Can't add attachment without a value tree state!" },
    UnboundCase { "SmallToggleWithoutState",     "<smalltoggle id='e' param='on'/>",   false, "Can't add attachment without a value tree state!" }),
    CaseName());
} // namespace
