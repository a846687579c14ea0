// The library's own elements: default sizes, attributes, items, image sources, spacing, pages
// and bindings, through templates loaded into an interface.
#include "tests/support/CaseName.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SmallTestProcessor.h"

#include "gui/BlockToggle.h"
#include "gui/ColourIdNames.h"
#include "gui/Nav.h"

#include <gtest/gtest.h>

using GuiTest::InspectableInterface;

namespace
{
/** Names each instantiated case after its "name" field. */
constexpr auto unknownImageWarning = "Unknown image source: ";
// Compared verbatim with the collected messages, so it must match the library's text exactly,
// quotes and exclamation mark included.
constexpr auto comboChildWarning = "Invalid tag name in combobox children, was expecting \"item\"!";

// Every test here uses this fixture. ElementHost provides interface, processor, sink, load and
// find. expectNoMessages joins all collected messages with '|' into the failure output.
class BuiltInElements : public ::testing::Test,
                        protected GuiTest::ElementHost
{
protected:
    void expectNoMessages() const
    {
        EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    }
};

//==============================================================================
struct SizeCase
{
    const char* name;
    const char* element;
    int width, height;
};

class DefaultSize : public BuiltInElements,
                    public ::testing::WithParamInterface<SizeCase> {};

// With no width or height on the element, the component keeps its own default size. The cases
// expected at 0 by 0 get no size from the element itself.
TEST_P (DefaultSize, IsTheElementsOwnWithoutWidthAndHeight)
{
    load (GetParam().element);
    expectNoMessages();

    // Every case uses the id 'e', found by searching from the interface itself.
    const auto& component = *interface.findComponentById (&interface, "e");
    EXPECT_EQ (component.getWidth(), GetParam().width);
    EXPECT_EQ (component.getHeight(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P (Elements, DefaultSize, ::testing::Values (
    SizeCase { "Toggle",      "<toggle id='e'>Hard knee</toggle>", 100, 24 },
    SizeCase { "Button",      "<button id='e'>Go</button>",        100, 24 },
    SizeCase { "Radio",       "<radio id='e'>One</radio>",         100, 24 },
    SizeCase { "Knob",        "<knob id='e'/>",                    64, 80 },
    SizeCase { "Slider",      "<slider id='e'/>",                  100, 32 },
    SizeCase { "Combo",       "<combo id='e'><item>A</item></combo>", 0, 0 },
    SizeCase { "BlockToggle", "<blocktoggle id='e'>On</blocktoggle>", 0, 0 },
    SizeCase { "Nav",         "<nav id='e'/>",                     0, 0 },
    SizeCase { "Box",         "<box id='e'/>",                     0, 0 },
    SizeCase { "Img",         "<img id='e'/>",                     0, 0 }),
    CaseName());

//==============================================================================
TEST_F (BuiltInElements, LabelIsItsTextWidthPlusTenByItsFontHeightAndLeftJustified)
{
    // Width is the font's measured width of the text, rounded up, plus 10, and height is the
    // fontsize, here 20. The expectation recomputes the width from the label's own font, so it
    // holds for any font metrics.
    load ("<label id='e' fontsize='20'>Range</label>");
    expectNoMessages();

    auto& label = find<juce::Label> ("e");
    const juce::Font font (label.getFont());
    EXPECT_EQ (label.getWidth(), (int) std::ceil (font.getStringWidthFloat ("Range")) + 10);
    EXPECT_EQ (label.getHeight(), 20);
    EXPECT_EQ (label.getJustificationType().getFlags(), juce::Justification::left);
    EXPECT_EQ (label.getText(), "Range");
}

struct JustifyCase
{
    const char* name;
    const char* element;
    int flags;
};

class Justify : public BuiltInElements,
                public ::testing::WithParamInterface<JustifyCase> {};

// Words in justify are ORed onto the element's starting flags, not put in their place. A label
// starts at left, so 'right middle' gives left|right|verticallyCentred, and an unknown word leaves
// plain left.
TEST_P (Justify, OrsTheWordsOntoTheElementsStartValue)
{
    load (GetParam().element);

    auto* component = interface.findComponentById (&interface, "e");
    // If the component is none of the three types, -1 stays and the comparison fails.
    int flags = -1;

    if (auto* label = dynamic_cast<juce::Label*> (component))
        flags = label->getJustificationType().getFlags();
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (component))
        flags = editor->getJustificationType().getFlags();
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (component))
        flags = combo->getJustificationType().getFlags();

    EXPECT_EQ (flags, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P (Elements, Justify, ::testing::Values (
    JustifyCase { "LabelRightMiddle", "<label id='e' justify='right middle'>x</label>",
                  juce::Justification::left | juce::Justification::right | juce::Justification::verticallyCentred },
    JustifyCase { "LabelUnknownWord", "<label id='e' justify='sideways'>x</label>", juce::Justification::left },
    JustifyCase { "TextEditDefault", "<textedit id='e'>x</textedit>", juce::Justification::topLeft },
    JustifyCase { "TextEditCenterBottom", "<textedit id='e' justify='center bottom'>x</textedit>",
                  juce::Justification::horizontallyCentred | juce::Justification::bottom },
    JustifyCase { "ComboDefault", "<combo id='e'/>", juce::Justification::left },
    JustifyCase { "ComboJustified", "<combo id='e' justify='justified top'/>",
                  juce::Justification::horizontallyJustified | juce::Justification::top }),
    CaseName());

// The variable is set before load so the label text reads it. The width is measured on the
// substituted "1.2.0", not on the placeholder.
TEST_F (BuiltInElements, LabelTextTakesTheVariableAndIsMeasuredWithIt)
{
    interface.setVariable ("version", "1.2.0");
    load ("<label id='e'>{{ version }}</label>");

    auto& label = find<juce::Label> ("e");
    EXPECT_EQ (label.getText(), "1.2.0");
    EXPECT_EQ (label.getWidth(), (int) std::ceil (label.getFont().getStringWidthFloat ("1.2.0")) + 10);
}

// editable='true' gives single-click editing only. The editor it opens carries the label's
// justification, again right ORed onto left.
TEST_F (BuiltInElements, EditableLabelGivesItsEditorItsJustification)
{
    load ("<label id='e' editable='true' justify='right'>5.0 dB</label>");

    auto& label = find<juce::Label> ("e");
    EXPECT_TRUE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());

    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getJustificationType().getFlags(),
               juce::Justification::left | juce::Justification::right);
    // Passing true discards the editor's contents, so the label is left as loaded.
    label.hideEditor (true);
}

// fontsize sets the editor's height to 18. color is read as ARGB hex into textColourId.
TEST_F (BuiltInElements, TextEditorTakesItsAttributes)
{
    load ("<textedit id='e' readonly='true' multiline='true' color='#FF112233' fontsize='18'>Notes</textedit>");

    auto& editor = find<juce::TextEditor> ("e");
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_TRUE (editor.isMultiLine());
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId).getARGB(), 0xFF112233u);
    EXPECT_EQ (editor.getText(), "Notes");
    EXPECT_EQ (editor.getHeight(), 18);
}

//==============================================================================
struct ComboCase
{
    const char* name;
    const char* items;
    std::vector<int> ids;
};

class ComboItems : public BuiltInElements,
                   public ::testing::WithParamInterface<ComboCase> {};

// Only item children become entries. An item's id comes from its value when given, otherwise from
// a count of the items held so far.
TEST_P (ComboItems, TakeTheirIdsByTheRules)
{
    load (juce::String ("<combo id='e'>") + GetParam().items + "</combo>");
    expectNoMessages();

    auto& combo = find<juce::ComboBox> ("e");
    std::vector<int> ids;

    for (int i = 0; i < combo.getNumItems(); ++i)
        ids.push_back (combo.getItemId (i));

    EXPECT_EQ (ids, GetParam().ids);
}

// Trace of CountIsOfItemsHeld: A is held first, so 1. B (value 0) and the empty item are dropped.
// C is held second, so 2. D takes its value 9. E is held fourth, so 4. ValueThenCounted shows that
// an earlier value does not move the count: B still gets 2.
INSTANTIATE_TEST_SUITE_P (Rules, ComboItems, ::testing::Values (
    ComboCase { "Counted", "<item>A</item><item>B</item><item>C</item>", { 1, 2, 3 } },
    ComboCase { "ValueThenCounted", "<item value='5'>A</item><item>B</item>", { 5, 2 } },
    ComboCase { "EmptyTextLeftOut", "<item></item><item>B</item>", { 1 } },
    ComboCase { "ZeroLeftOut", "<item value='0'>A</item><item>B</item>", { 1 } },
    ComboCase { "VariableNotSubstituted", "<item value='{{ v }}'>A</item><item>B</item>", { 1 } },
    ComboCase { "RepeatedIdsKept", "<item value='3'>A</item><item value='3'>B</item>", { 3, 3 } },
    ComboCase { "CountIsOfItemsHeld", "<item>A</item><item value='0'>B</item><item></item><item>C</item><item value='9'>D</item><item>E</item>",
                { 1, 2, 9, 4 } }),
    CaseName());

// Each non-item child, the option element and the bare text alike, gives one warning, and reading
// goes on. That leaves C as the second item with id 2.
TEST_F (BuiltInElements, ComboWarnsAboutOtherChildrenAndKeepsReading)
{
    load ("<combo id='e'><item>A</item><option>B</option>text<item>C</item></combo>");

    EXPECT_EQ (interface.messageTexts(), juce::StringArray (comboChildWarning, comboChildWarning));
    auto& combo = find<juce::ComboBox> ("e");
    ASSERT_EQ (combo.getNumItems(), 2);

    // What is no item takes no number.
    EXPECT_EQ (combo.getItemId (1), 2);
    EXPECT_EQ (combo.getItemText (1), "C");
}

TEST_F (BuiltInElements, ComboDefaultSelectsWithoutNotification)
{
    // Counts change notifications to prove the default selection sends none, even after pending
    // messages run.
    struct Counter : public juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++changes; }
        int changes = 0;
    } counter;

    load ("<combo id='e' default='2'><item>A</item><item>B</item></combo>"
          "<combo id='f'><item>A</item></combo>");

    auto& combo = find<juce::ComboBox> ("e");
    combo.addListener (&counter);
    // Runs queued messages so that any posted change notification would reach the counter before
    // the check.
    MessageLoop::runPending();

    EXPECT_EQ (combo.getSelectedId(), 2);
    // With no default, nothing is selected, which the combo reports as id 0.
    EXPECT_EQ (find<juce::ComboBox> ("f").getSelectedId(), 0);
    EXPECT_EQ (counter.changes, 0);
    combo.removeListener (&counter);
}

TEST_F (BuiltInElements, ComboBindsToTheParameter)
{
    // Set before load so the combo takes the value when it is bound. Normalised 1.0 selects the
    // last of three items, id 3.
    processor.apvts.getParameter ("choice")->setValueNotifyingHost (1.0f);
    load ("<combo id='e' param='choice'><item>Zero</item><item>One</item><item>Two</item></combo>");
    expectNoMessages();

    EXPECT_EQ (find<juce::ComboBox> ("e").getSelectedId(), 3);
}

//==============================================================================
struct SliderCase
{
    const char* name;
    const char* element;
    juce::Slider::SliderStyle style;
    juce::Slider::TextEntryBoxPosition position;
    double minimum, maximum, interval;
};

class SliderAttributes : public BuiltInElements,
                         public ::testing::WithParamInterface<SliderCase> {};

// Style, text box position and range are each read from their own attribute, with the defaults of
// the Defaults case.
TEST_P (SliderAttributes, GiveStyleTextBoxAndRange)
{
    load (GetParam().element);
    auto& slider = find<juce::Slider> ("e");

    EXPECT_EQ (slider.getSliderStyle(), GetParam().style);
    EXPECT_EQ (slider.getTextBoxPosition(), GetParam().position);
    EXPECT_DOUBLE_EQ (slider.getMinimum(), GetParam().minimum);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), GetParam().maximum);
    EXPECT_DOUBLE_EQ (slider.getInterval(), GetParam().interval);
}

// Range tokens are minimum, maximum, interval, and a fourth leaves these three as FourTokens
// shows. One token keeps the maximum at 1, so '-5' gives -5 to 1. An empty range keeps 0 to 10.
// Knobs are rotary and keep 0 to 10 whatever their range. An unknown text-pos keeps below.
INSTANTIATE_TEST_SUITE_P (Elements, SliderAttributes, ::testing::Values (
    SliderCase { "Defaults", "<slider id='e'/>", juce::Slider::LinearBar, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "BarVertical", "<slider id='e' style='bar' direction='vertical'/>", juce::Slider::LinearBarVertical, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "Linear", "<slider id='e' style='linear'/>", juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "LinearVertical", "<slider id='e' style='linear' direction='vertical'/>", juce::Slider::LinearVertical, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "TwoTokens", "<slider id='e' range='-12 12'/>", juce::Slider::LinearBar, juce::Slider::TextBoxBelow, -12.0, 12.0, 0.0 },
    SliderCase { "FourTokens", "<slider id='e' range='0 100 1 7'/>", juce::Slider::LinearBar, juce::Slider::TextBoxBelow, 0.0, 100.0, 1.0 },
    SliderCase { "OneToken", "<slider id='e' range='-5'/>", juce::Slider::LinearBar, juce::Slider::TextBoxBelow, -5.0, 1.0, 0.0 },
    SliderCase { "EmptyRange", "<slider id='e' range=''/>", juce::Slider::LinearBar, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "TextNone", "<slider id='e' text-pos='none'/>", juce::Slider::LinearBar, juce::Slider::NoTextBox, 0.0, 10.0, 0.0 },
    SliderCase { "TextLeft", "<slider id='e' text-pos='left'/>", juce::Slider::LinearBar, juce::Slider::TextBoxLeft, 0.0, 10.0, 0.0 },
    SliderCase { "TextRight", "<slider id='e' text-pos='right'/>", juce::Slider::LinearBar, juce::Slider::TextBoxRight, 0.0, 10.0, 0.0 },
    SliderCase { "TextAbove", "<slider id='e' text-pos='above'/>", juce::Slider::LinearBar, juce::Slider::TextBoxAbove, 0.0, 10.0, 0.0 },
    SliderCase { "TextOther", "<slider id='e' text-pos='middle'/>", juce::Slider::LinearBar, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "KnobDefaults", "<knob id='e'/>", juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "KnobReadsNoRange", "<knob id='e' range='-1 1'/>", juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow, 0.0, 10.0, 0.0 },
    SliderCase { "KnobTextLeft", "<knob id='e' text-pos='left'/>", juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxLeft, 0.0, 10.0, 0.0 }),
    CaseName());

struct TextBoxCase
{
    const char* name;
    const char* element;
    int width, height;
    bool editable;
};

class TextBoxSize : public BuiltInElements,
                    public ::testing::WithParamInterface<TextBoxCase> {};

// A slider's text box is 64 by 24 and a knob's is 64 by 16 in any position. text-editable takes
// both 'false' and 'no' as off.
TEST_P (TextBoxSize, FollowsTheElement)
{
    load (GetParam().element);
    auto& slider = find<juce::Slider> ("e");

    EXPECT_EQ (slider.getTextBoxWidth(), GetParam().width);
    EXPECT_EQ (slider.getTextBoxHeight(), GetParam().height);
    EXPECT_EQ (slider.isTextBoxEditable(), GetParam().editable);
}

INSTANTIATE_TEST_SUITE_P (Elements, TextBoxSize, ::testing::Values (
    TextBoxCase { "Slider", "<slider id='e'/>", 64, 24, true },
    TextBoxCase { "SliderReadOnly", "<slider id='e' text-editable='false'/>", 64, 24, false },
    TextBoxCase { "Knob", "<knob id='e'/>", 64, 16, true },
    TextBoxCase { "KnobLeft", "<knob id='e' text-pos='left'/>", 64, 16, true },
    TextBoxCase { "KnobReadOnly", "<knob id='e' text-editable='no'/>", 64, 16, false }),
    CaseName());

TEST_F (BuiltInElements, KnobColoursAndModeProperty)
{
    // The two colour attributes go to the rotary fill and outline colour ids. data-mode is stored
    // as the component property 'mode'.
    load ("<knob id='e' fill-color='#FF102030' outline-color='#FF405060' data-mode='bidirectional'/>");

    auto& knob = find<juce::Slider> ("e");
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xFF102030u);
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderOutlineColourId).getARGB(), 0xFF405060u);
    EXPECT_EQ (knob.getProperties()["mode"].toString(), "bidirectional");
}

TEST_F (BuiltInElements, KnobAndSliderTakeTheParametersRangeWhenBound)
{
    // Binding overrides a range attribute. Both controls take the test processor's level range of
    // -10 to 10, and normalised 0.75 maps to -10 + 0.75 × 20 = 5.0.
    processor.apvts.getParameter ("level")->setValueNotifyingHost (0.75f);
    load ("<knob id='k' param='level'/><slider id='s' param='level' range='0 1'/>");
    expectNoMessages();

    for (auto* id : { "k", "s" })
    {
        auto& slider = find<juce::Slider> (id);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), -10.0) << id;
        EXPECT_DOUBLE_EQ (slider.getMaximum(), 10.0) << id;
        EXPECT_DOUBLE_EQ (slider.getValue(), 5.0) << id;
    }
}

//==============================================================================
TEST_F (BuiltInElements, ToggleButtonAndRadioTakeTheirText)
{
    load ("<toggle id='t'>Hard knee</toggle><button id='b'>Presets</button><radio id='r'>One</radio>");

    EXPECT_EQ (find<juce::ToggleButton> ("t").getButtonText(), "Hard knee");
    EXPECT_EQ (find<juce::TextButton> ("b").getButtonText(), "Presets");
    EXPECT_EQ (find<juce::ToggleButton> ("r").getButtonText(), "One");
}

// The binding writes back: switching the toggle on with a synchronous notification raises the raw
// 'on' value above 0.5.
TEST_F (BuiltInElements, ToggleBindsToTheParameter)
{
    load ("<toggle id='t' param='on'>On</toggle>");
    expectNoMessages();

    auto& toggle = find<juce::ToggleButton> ("t");
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (processor.apvts.getRawParameterValue ("on")->load(), 0.5f);
}

// load's own 'loaded' event comes first, then one event per click in order. Pending messages run
// before the check, so the exact list would also show a repeated event.
TEST_F (BuiltInElements, ButtonEventsReachTheSinkOnce)
{
    load ("<button id='b' events='true'>Go</button><toggle id='t' events='true'>T</toggle>");

    find<juce::TextButton> ("b").triggerClick();
    find<juce::ToggleButton> ("t").triggerClick();
    MessageLoop::runPending();
    EXPECT_EQ (sink.events, juce::StringArray ("loaded", "click b", "click t"));
}

// The sink is cleared first because load reports events too. Value changes arrive synchronously
// and are named 'slider' plus the id, for the knob as well.
TEST_F (BuiltInElements, SliderEventsReachTheSink)
{
    load ("<slider id='s' events='true'/><knob id='k' events='true'/>");
    sink.events.clear();

    find<juce::Slider> ("s").setValue (3.0, juce::sendNotificationSync);
    find<juce::Slider> ("k").setValue (4.0, juce::sendNotificationSync);
    EXPECT_EQ (sink.events, juce::StringArray ("slider s", "slider k"));
}

// group becomes the radio group id only when it is positive. 0 and -1 both leave no group.
TEST_F (BuiltInElements, RadioGroupWithoutParameter)
{
    load ("<radio id='a' group='2'>A</radio><radio id='b' group='0'>B</radio><radio id='c' group='-1'>C</radio>");

    EXPECT_EQ (find<juce::ToggleButton> ("a").getRadioGroupId(), 2);
    EXPECT_EQ (find<juce::ToggleButton> ("b").getRadioGroupId(), 0);
    EXPECT_EQ (find<juce::ToggleButton> ("c").getRadioGroupId(), 0);
}

struct GroupCase
{
    const char* name;
    const char* elements;
    bool grouped;
};

class GroupBinding : public BuiltInElements,
                     public ::testing::WithParamInterface<GroupCase> {};

// With a value and a parameter, a radio or blocktoggle joins a group attachment for that parameter
// even without group. A blocktoggle without a value binds as a plain on/off button. In every case
// 'a' gets an attachment.
TEST_P (GroupBinding, MakesAGroupMemberOrAnOnOffButton)
{
    load (GetParam().elements);
    expectNoMessages();

    // Looked up by parameter id, so grouped cases must bind 'choice' and the other case 'on'.
    auto* group = interface.attachments.findGroupAttachment (GetParam().grouped ? "choice" : "on");
    EXPECT_EQ (group != nullptr, GetParam().grouped);
    ASSERT_NE (interface.attachments.getAttachment (interface.findComponentById (&interface, "a")), nullptr);

    auto& first = find<juce::Button> ("a");
    auto& second = find<juce::Button> ("b");

    if (GetParam().grouped)
    {
        // The member for value 1 sets the parameter to 1 and is the only one on.
        second.triggerClick();
        MessageLoop::runPending();
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("choice")->load(), 1.0f);
        EXPECT_TRUE (second.getToggleState());
        EXPECT_FALSE (first.getToggleState());
    }
    else
    {
        first.triggerClick();
        MessageLoop::runPending();
        EXPECT_GT (processor.apvts.getRawParameterValue ("on")->load(), 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P (Elements, GroupBinding, ::testing::Values (
    GroupCase { "RadioWithGroup", "<radio id='a' group='2' value='0' param='choice'>0</radio><radio id='b' group='2' value='1' param='choice'>1</radio>", true },
    GroupCase { "RadioWithoutGroup", "<radio id='a' value='0' param='choice'>0</radio><radio id='b' value='1' param='choice'>1</radio>", true },
    GroupCase { "BlockToggleWithGroup", "<blocktoggle id='a' group='1' value='0' param='choice'>0</blocktoggle><blocktoggle id='b' group='1' value='1' param='choice'>1</blocktoggle>", true },
    GroupCase { "BlockToggleWithoutGroup", "<blocktoggle id='a' param='on'>On</blocktoggle><blocktoggle id='b'>Off</blocktoggle>", false }),
    CaseName());

// color on a blocktoggle sets its toggleColor. The name lookup is checked apart from this: the
// class-qualified name must resolve to 4097.
TEST_F (BuiltInElements, BlockToggleColourAndItsName)
{
    load ("<blocktoggle id='e' color='#FF00FF00' icon='lock'>Lock</blocktoggle>");
    expectNoMessages();

    EXPECT_EQ (find<vf::gui::BlockToggle> ("e").findColour (vf::gui::BlockToggle::toggleColor).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (vf::gui::colourIdFromName ("BlockToggle::toggleColor"), 4097);
}

//==============================================================================
TEST_F (BuiltInElements, ImageFromTheEmbeddedResourceTakesItsSize)
{
    // Header.png resolves to an embedded resource. The component takes the image's size, and by
    // default the image is centred to fill it.
    load ("<img id='e' src='Header.png'/>");
    expectNoMessages();

    auto& image = find<juce::ImageComponent> ("e");
    ASSERT_TRUE (image.getImage().isValid());
    EXPECT_EQ (image.getWidth(), image.getImage().getWidth());
    EXPECT_EQ (image.getHeight(), image.getImage().getHeight());
    EXPECT_GT (image.getWidth(), 0);

    const auto placement = image.getImagePlacement().getFlags();
    EXPECT_EQ (placement, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
}

TEST_F (BuiltInElements, ImageWithAnUnknownSourceWarnsAndStaysEmpty)
{
    // An unknown source gives one warning naming it and leaves the image invalid at width 0, while
    // the placement words still apply.
    load ("<img id='e' src='Nowhere.png' placement='x-left y-top'/>");

    EXPECT_TRUE (interface.hasOnlyMessage (0, juce::String (unknownImageWarning) + "Nowhere.png"));
    auto& image = find<juce::ImageComponent> ("e");
    EXPECT_FALSE (image.getImage().isValid());
    EXPECT_EQ (image.getBounds().getWidth(), 0);
    EXPECT_EQ (image.getImagePlacement().getFlags(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
}

// A file of the same name in the template's folder is used instead of the embedded resource, which
// its 7 by 5 size shows.
TEST_F (BuiltInElements, ImageFileBesideTheTemplateWinsOverTheResource)
{
    // TemporaryFile only gives a unique path here. It is made into a directory and deleted
    // recursively at the end.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    juce::Image picture (juce::Image::ARGB, 7, 5, true);
    {
        juce::FileOutputStream out (folder.getFile().getChildFile ("Header.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    const auto templateFile = folder.getFile().getChildFile ("gui.xml");
    ASSERT_TRUE (templateFile.replaceWithText ("<gui width='100' height='100'><img id='e' src='Header.png'/></gui>"));
    interface.loadFromFile (templateFile);
    expectNoMessages();

    auto& image = find<juce::ImageComponent> ("e");
    EXPECT_EQ (image.getImage().getWidth(), 7);
    EXPECT_EQ (image.getImage().getHeight(), 5);
    // The interface is cleared before the folder it was loaded from is deleted.
    interface.clear();
    folder.getFile().deleteRecursively();
}

//==============================================================================
struct SpacingCase
{
    const char* name;
    const char* element;   // with three children
    std::vector<int> bottom, right;
};

class BoxSpacing : public BuiltInElements,
                   public ::testing::WithParamInterface<SpacingCase> {};

// Spacing is added to the bottom margin of each vbox child, or the right margin of each hbox
// child, except the last. Every child already has margin 1, so spacing 5 gives 6 and -3 gives -2.
// A plain box ignores spacing.
TEST_P (BoxSpacing, AddsToEveryChildButTheLast)
{
    const juce::String children ("<box margin='1'/><box margin='1'/><box margin='1'/>");
    load (juce::String (GetParam().element).replace ("CHILDREN", children));

    // idMap gives the layout node. Its margins are read at index 2 as right and at index 3 as
    // bottom.
    auto node = interface.idMap["e"];
    ASSERT_NE (node, nullptr);
    ASSERT_EQ (node->children.size(), 3);

    std::vector<int> bottom, right;

    for (auto& child : node->children)
    {
        right.push_back (child->margins[2]);
        bottom.push_back (child->margins[3]);
    }

    EXPECT_EQ (bottom, GetParam().bottom);
    EXPECT_EQ (right, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P (Boxes, BoxSpacing, ::testing::Values (
    SpacingCase { "VBox", "<vbox id='e' spacing='5'>CHILDREN</vbox>", { 6, 6, 1 }, { 1, 1, 1 } },
    SpacingCase { "HBox", "<hbox id='e' spacing='5'>CHILDREN</hbox>", { 1, 1, 1 }, { 6, 6, 1 } },
    SpacingCase { "Negative", "<vbox id='e' spacing='-3'>CHILDREN</vbox>", { -2, -2, 1 }, { 1, 1, 1 } },
    SpacingCase { "BoxIgnoresIt", "<box id='e' spacing='5'>CHILDREN</box>", { 1, 1, 1 }, { 1, 1, 1 } },
    SpacingCase { "None", "<hbox id='e'>CHILDREN</hbox>", { 1, 1, 1 }, { 1, 1, 1 } }),
    CaseName());

// In the vbox, b starts 4 below a's bottom edge at the same x. In the hbox, d starts at c's right
// edge at the same y.
TEST_F (BuiltInElements, BoxesStackTheirChildren)
{
    load ("<vbox id='v' spacing='4'><toggle id='a'/><toggle id='b'/></vbox>"
          "<hbox id='h' top='100'><knob id='c'/><knob id='d'/></hbox>");

    const auto a = find<juce::Component> ("a").getBounds(), b = find<juce::Component> ("b").getBounds();
    EXPECT_EQ (b.getY(), a.getBottom() + 4);
    EXPECT_EQ (a.getX(), b.getX());

    const auto c = find<juce::Component> ("c").getBounds(), d = find<juce::Component> ("d").getBounds();
    EXPECT_EQ (d.getX(), c.getRight());
    EXPECT_EQ (c.getY(), d.getY());
}

//==============================================================================
struct PageCase
{
    const char* name;
    const char* defaultPage;
    std::vector<bool> shown;
};

class NavPages : public BuiltInElements,
                 public ::testing::WithParamInterface<PageCase> {};

// Only the page at index default is shown, and page 0 when default is absent. An index past the
// end or a negative one shows no page.
TEST_P (NavPages, ShowOnlyTheDefaultPage)
{
    load (juce::String ("<nav id='n' width='200' height='100' ") + GetParam().defaultPage + ">"
          "<box id='p0' behave='fill'><toggle id='t0'/></box><box id='p1' behave='fill'><toggle id='t1'/></box>"
          "<box id='p2' behave='fill'><toggle id='t2'/></box></nav>");
    expectNoMessages();

    std::vector<bool> shown;

    for (auto* id : { "p0", "p1", "p2" })
        shown.push_back (find<juce::Component> (id).isVisible());

    EXPECT_EQ (shown, GetParam().shown);

    // The page's contents go with it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (find<juce::Component> (("t" + juce::String (i)).toRawUTF8()).isVisible(), GetParam().shown[(size_t) i]) << i;
}

INSTANTIATE_TEST_SUITE_P (Defaults, NavPages, ::testing::Values (
    PageCase { "Absent", "", { true, false, false } },
    PageCase { "Second", "default='1'", { false, true, false } },
    PageCase { "Last", "default='2'", { false, false, true } },
    PageCase { "PastTheEnd", "default='3'", { false, false, false } },
    PageCase { "Negative", "default='-1'", { false, false, false } }),
    CaseName());

// setPage only marks the layout invalid. Visibility changes once performLayout runs.
TEST_F (BuiltInElements, NavSwitchesPages)
{
    load ("<nav id='n' width='200' height='100'><box id='p0' behave='fill'/><box id='p1' behave='fill'/></nav>");

    auto& nav = find<vf::gui::Nav> ("n");
    nav.setPage (1);
    EXPECT_TRUE (interface.layoutInvalid);
    interface.performLayout();

    EXPECT_EQ (nav.currentPage, 1);
    EXPECT_FALSE (find<juce::Component> ("p0").isVisible());
    EXPECT_TRUE (find<juce::Component> ("p1").isVisible());
}

// A nav built with no node still records the requested page, even one it has no content for.
TEST (NavWithoutNode, KeepsThePageNumberOnly)
{
    vf::gui::Nav nav (nullptr);
    nav.setPage (3);
    EXPECT_EQ (nav.currentPage, 3);
}

//==============================================================================
TEST (DefaultFactories, ServeEveryElementName)
{
    // One interface is reused and cleared after each name, so each load's 'e' is the only
    // component with that id.
    InspectableInterface interface;

    for (auto* name : { "box", "vbox", "hbox", "button", "combo", "img", "knob", "label", "nav",
                        "radio", "slider", "textedit", "toggle", "blocktoggle" })
    {
        // Each element is loaded with only an id, so this checks that a factory exists for every
        // name, not that its attributes work.
        interface.loadFromMemory ((juce::String ("<gui width='100' height='100'><") + name + " id='e'/></gui>").toRawUTF8());
        EXPECT_NE (interface.findComponentById (&interface, "e"), nullptr) << name;
        interface.clear();
    }
}
} // namespace
