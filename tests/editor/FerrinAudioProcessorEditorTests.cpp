// The plug-in's editor on a processor in this process: the embedded template built and bound,
// the timer feeding meters and LED, the preset menu, and what later editors share.
#include "editor/FerrinAudioProcessorEditor.h"
#include "editor/LEDComponent.h"
#include "editor/LookAndFeel.h"
#include "editor/MeterComponent.h"
#include "editor/SmallButton.h"
#include "editor/SmallToggleButton.h"
#include "editor/SwitchComponent.h"
#include "engine/FerrinAudioProcessor.h"
#include "gui/TypefaceList.h"

#include "tests/support/ForgivingXErrors.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HostNotificationRecorder.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/NotRegularFiles.h"
#include "tests/support/PlainParameterValues.h"
#include "tests/support/Watchdog.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Records what its component asks to repaint: whole-component requests and areas. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // Paints nothing and only records, so the tests can see which areas the editor asks to repaint
    // without anything being drawn.
    void paint (juce::Graphics&) override {}
    // A whole-component request is stored as the rectangle {0, 0, -1, -1}, whose negative size no
    // real area request can have, so it is never mistaken for one.
    bool invalidateAll() override           { areas.add ({ 0, 0, -1, -1 }); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
    void releaseResources() override {}

    // Requests in the order they arrived; installing the recorder adds one, so the tests clear
    // this before they count.
    juce::Array<juce::Rectangle<int>> areas;
};

// Each test gets a fresh processor that is default-constructed and never prepared, plus its
// editor; a failed ASSERT in SetUp stops the test before its body runs.
class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createEditor returns the base class, so the cast checks that the editor really is the
        // plug-in's own; the three checks below then make the unchecked casts in interface()
        // valid.
        editor.reset (dynamic_cast<FerrinAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (editor->getNumChildComponents(), 1);
        ASSERT_NE (dynamic_cast<vf::gui::Interface*> (editor->getChildComponent (0)), nullptr);
    }

    // Dereferences the cast without checking, which is only valid because SetUp asserted the
    // editor's single child is an Interface.
    vf::gui::Interface& interface() { return *dynamic_cast<vf::gui::Interface*> (editor->getChildComponent (0)); }

    // Searches the interface by component id; returns null both when the id is missing and when
    // the component there is of another type.
    template <typename Type>
    Type* find (const char* id) { return dynamic_cast<Type*> (interface().findComponentById (&interface(), id)); }

    /** Every component the template built (they are all the interface's direct children). */
    template <typename Type>
    juce::Array<Type*> all()
    {
        // Kept in child order, which the tests below rely on when they compare snapshots index by
        // index and when they take the first slider as the range knob.
        juce::Array<Type*> found;

        for (auto* child : interface().getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.add (typed);

        return found;
    }

    // Writes the six atomics as the audio thread would: by the meter tests, slots 0 to 2 hold the
    // low, mid and high peaks before leveling and slots 3 to 5 the same bands after it.
    void setMeterLevels (std::array<float, 6> levels)
    {
        for (size_t i = 0; i < levels.size(); ++i)
            processor.meterLevels[i].store (levels[i]);
    }

    // Declared before the editor, so it is destroyed after it and the editor never outlives the
    // processor it reads.
    FerrinAudioProcessor processor;
    std::unique_ptr<FerrinAudioProcessorEditor> editor;
};

//==============================================================================
TEST_F (Editor, IsTheTemplatesSizeAndNotResizable)
{
    // The editor takes the template's size, and the interface fills it exactly from the origin.
    EXPECT_EQ (editor->getWidth(), 540);
    EXPECT_EQ (editor->getHeight(), 380);
    EXPECT_EQ (interface().getBounds(), juce::Rectangle<int> (0, 0, 540, 380));
    EXPECT_TRUE (interface().isVisible());
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (Editor, BuildsEveryWidgetOfTheTemplate)
{
    // Counts cover only direct children of the interface, which is where the template puts every
    // widget.
    EXPECT_EQ (all<MeterComponent>().size(), 3);
    EXPECT_EQ (all<LEDComponent>().size(), 1);
    EXPECT_EQ (all<SwitchComponent>().size(), 1);
    EXPECT_EQ (all<SmallToggleButton>().size(), 1);
    EXPECT_EQ (all<SmallButton>().size(), 2) << "the presets button and the crossover lock";
    // Seven knobs, matching the seven non-switch parameters in the moves table below.
    EXPECT_EQ (all<juce::Slider>().size(), 7);

    juce::StringArray toggles;

    // The switch is also a toggle button, so it is filtered out here and only the four labelled
    // toggles are compared, in child order.
    for (auto* button : all<juce::ToggleButton>())
        if (dynamic_cast<SwitchComponent*> (button) == nullptr)
            toggles.add (button->getButtonText());

    EXPECT_EQ (toggles, juce::StringArray ({ "Hard knee", "Multiband", "Pre DC", "Post DC" }));

    int editableLabels = 0;

    for (auto* label : all<juce::Label>())
        if (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick())
            ++editableLabels;

    // One editable value label per knob: seven knobs, seven labels.
    EXPECT_EQ (editableLabels, 7);

    // Checked first as plain components, so a missing id and a wrong type fail on different lines.
    for (auto* id : { "presets", "meter-low", "meter-mid", "meter-high", "led-clipped" })
        EXPECT_NE (find<juce::Component> (id), nullptr) << id;

    EXPECT_NE (find<MeterComponent> ("meter-low"), nullptr);
    EXPECT_NE (find<LEDComponent> ("led-clipped"), nullptr);
}

TEST_F (Editor, TheEmbeddedTemplateBuildsWithoutAnErrorOrWarning)
{
    // An interface set up as the editor sets up its own, whose messages can be read.
    GuiTest::RecordingSink sink;   // outlives the interface, which tells it when it clears
    // Built the same way as the editor builds its own interface, but this one keeps the messages
    // the template produces while it is parsed.
    GuiTest::InspectableInterface checked;
    FerrinAudioProcessorEditor::registerElements (checked);
    checked.valueTreeState = &processor.apvts;
    checked.eventSink = &sink;
    checked.setDefaultTypeface ("Roboto");   // the editor made by the fixture registered the fonts
    checked.setDefaultFontSize (15.0f);
    // Loads the same embedded template the editor uses, so any warning it gives here is one the
    // editor also got silently.
    checked.loadFromMemory (BinaryData::interface_xml);

    EXPECT_TRUE (checked.messages.isEmpty()) << checked.messageTexts().joinIntoString (" | ");
    EXPECT_EQ (checked.getWidth(), 540);
    EXPECT_EQ (checked.getHeight(), 380);
    // Building the template again gives exactly as many components as the live interface holds, so
    // the editor adds no children of its own and drops none.
    EXPECT_EQ (checked.components.size(), interface().getNumChildComponents());
}

TEST_F (Editor, ShowsTheVersionAndTheMaker)
{
    // Collects the text of every label, because the template puts the version, maker and title in
    // plain labels.
    juce::StringArray texts;

    for (auto* label : all<juce::Label>())
        texts.add (label->getText());

    EXPECT_TRUE (texts.contains ("1.2.0"));
    EXPECT_TRUE (texts.contains ("Vellum Forge"));
    EXPECT_TRUE (texts.contains ("TAMSEL COMPRESSOR"));
}

//==============================================================================
/** A value for each parameter, in its own units, other than its default; switches are shown
    by buttons, everything else by a knob and a value label. */
struct Move
{
    // A parameter id as registered with the processor's value tree state.
    const char* id;
    // The value in the parameter's own units, handed to PlainParameterValues::set.
    float value;
    // Chooses what the test expects to move: exactly one button for a switch, otherwise one knob
    // and its value label.
    bool isSwitch;
};

// The crossover lock comes last, so while each crossover moves the lock is still off and the other
// crossover does not follow.
const Move moves[] = {
    { "attack", 42.0f, false },          { "release", 420.0f, false },    { "gain", -6.0f, false },
    { "range", 24.0f, false },           { "hardknee", 1.0f, true },      { "multiband", 1.0f, true },
    { "crossover-low", 300.0f, false },  { "crossover-high", 8000.0f, false },
    { "dc-offset-pre", 1.0f, true },     { "dc-offset-post", 1.0f, true }, { "limiter", 0.0f, true },
    { "mix", 0.5f, false },              { "crossover-lock", 1.0f, true },
};

/** What every control shows, in the parameter's normalised terms where it has a value. */
struct Snapshot
{
    std::vector<double> sliders;
    std::vector<bool> buttons;
    juce::StringArray labels;
};

TEST_F (Editor, EveryParameterMovesItsControlsAndTheControlsMoveIt)
{
    // Reads every slider, button and label in child order, so two snapshots taken with no rebuild
    // in between line up index by index.
    const auto take = [this]
    {
        Snapshot s;

        for (auto* slider : all<juce::Slider>())
            s.sliders.push_back (slider->getValue());

        for (auto* button : all<juce::Button>())
            s.buttons.push_back (button->getToggleState());

        for (auto* label : all<juce::Label>())
            s.labels.add (label->getText());

        return s;
    };

    for (const auto& move : moves)
    {
        SCOPED_TRACE (move.id);
        auto& parameter = PlainParameterValues::parameter (processor, move.id);
        const auto before = take();
        // Kept so that undoing the move through the control can be checked against the parameter's
        // own normalised value.
        const auto normalisedBefore = parameter.getValue();

        PlainParameterValues::set (processor, move.id, move.value);
        // Lets the queued updates from the parameter bindings reach the controls before they are
        // read again.
        MessageLoop::runPending();
        const auto after = take();

        int slidersMoved = 0, buttonsMoved = 0, labelsMoved = 0;

        for (size_t i = 0; i < after.sliders.size(); ++i)
            slidersMoved += after.sliders[i] != before.sliders[i] ? 1 : 0;

        for (size_t i = 0; i < after.buttons.size(); ++i)
            buttonsMoved += after.buttons[i] != before.buttons[i] ? 1 : 0;

        for (int i = 0; i < after.labels.size(); ++i)
            labelsMoved += after.labels[i] != before.labels[i] ? 1 : 0;

        // The crossover lock is off until the last move: each crossover moves alone.
        const bool isSwitch = move.isSwitch;

        // For a switch, labels are not compared; only one button may flip and no knob may turn.
        if (isSwitch)
        {
            EXPECT_EQ (buttonsMoved, 1);
            EXPECT_EQ (slidersMoved, 0);
        }
        else
        {
            EXPECT_EQ (slidersMoved, 1);
            EXPECT_EQ (labelsMoved, 1);
            EXPECT_EQ (buttonsMoved, 0);
        }

        // And back again, from the control.
        if (isSwitch)
        {
            // Flips back every button that now differs from the first snapshot; all() is called
            // again each time, but it returns the same order, so indexOf lines up with
            // before.buttons.
            for (auto* button : all<juce::Button>())
                if (button->getToggleState() != before.buttons[(size_t) all<juce::Button>().indexOf (button)])
                    button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
        }
        else
        {
            // Sets every slider that moved back to its earlier value, again with a synchronous
            // notification so the binding passes it on to the parameter.
            auto sliders = all<juce::Slider>();

            for (size_t i = 0; i < before.sliders.size(); ++i)
                if (sliders[(int) i]->getValue() != before.sliders[i])
                    sliders[(int) i]->setValue (before.sliders[i], juce::sendNotificationSync);
        }

        MessageLoop::runPending();
        // A float comparison, because the value goes out to the control and back again, which need
        // not be exact.
        EXPECT_FLOAT_EQ (parameter.getValue(), normalisedBefore);
    }
}

TEST_F (Editor, DraggingAKnobIsOneGestureForTheHost)
{
    HostNotificationRecorder host (processor);
    auto* knob = all<juce::Slider>().getFirst();   // the first knob of the template is the range
    ASSERT_NE (knob, nullptr);

    auto& range = PlainParameterValues::parameter (processor, "range");
    const auto rangeBefore = range.getValue();

    // Uses the desktop's main mouse source, so the events look like they come from the mouse
    // rather than from touch.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    // Builds a left-button event on the knob with no pressure, rotation or tilt, a single click
    // and no long press, whose mouse-down position is always the centre, as a real drag would
    // report.
    const auto event = [&] (juce::Point<float> position)
    {
        return juce::MouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, knob, knob, juce::Time::getCurrentTime(),
                                 centre, juce::Time::getCurrentTime(), 1, false);
    };

    knob->mouseDown (event (centre));

    // Ten moves of 4 pixels each, all upwards, so the pointer ends 40 pixels above the centre.
    for (int step = 1; step <= 10; ++step)
        knob->mouseDrag (event (centre.translated (0.0f, -4.0f * (float) step)));

    knob->mouseUp (event (centre.translated (0.0f, -40.0f)));

    // The host hears exactly one gesture begin and one gesture end for the range, however many
    // value changes the ten drags caused.
    EXPECT_EQ (host.countGestures (range, true), 1);
    EXPECT_EQ (host.countGestures (range, false), 1);
    // Any other gesture would mean the drag touched some other parameter as well.
    EXPECT_EQ (host.gestures.size(), 2u) << "no other parameter was touched";
    EXPECT_FALSE (host.changesOf (range).empty());
    EXPECT_NE (range.getValue(), rangeBefore);
}

//==============================================================================
struct FloorCase
{
    // The range in decibels that gets set before the tick.
    float rangeDecibels;
    // The threshold every meter is expected to show afterwards, as a linear gain.
    float floor;
    // Zero asks for an exact match; anything else is the allowed distance.
    float tolerance;
};

// Runs the editor fixture once for each FloorCase below.
class EditorFloor : public Editor, public ::testing::WithParamInterface<FloorCase> {};

// The floor is 10 to the power of minus range over 20: 36 dB gives 10^-1.8, about 0.015849, and 20
// dB gives 0.1.
TEST_P (EditorFloor, IsTheGainOfMinusTheRange)
{
    PlainParameterValues::set (processor, "range", GetParam().rangeDecibels);
    // A single tick is enough for the meters to pick up the new range.
    editor->timerCallback();

    for (auto* id : { "meter-low", "meter-mid", "meter-high" })
    {
        auto* meter = find<MeterComponent> (id);
        ASSERT_NE (meter, nullptr);

        if (GetParam().tolerance == 0.0f)
            EXPECT_EQ (meter->getThreshold(), GetParam().floor) << id;
        else
            EXPECT_NEAR (meter->getThreshold(), GetParam().floor, GetParam().tolerance) << id;
    }
}

// 0 dB gives a floor of exactly 1; at 100 dB the floor must be exactly 0 rather than 10^-5, so the
// top of the range counts as silence.
INSTANTIATE_TEST_SUITE_P (Ranges, EditorFloor, ::testing::Values (
    FloorCase { 100.0f, 0.0f, 0.0f },
    FloorCase { 0.0f, 1.0f, 0.0f },
    FloorCase { 36.0f, 0.015849f, 1.0e-5f },
    FloorCase { 20.0f, 0.1f, 1.0e-6f }));

TEST_F (Editor, EachMeterShowsItsBandBeforeAndAfterLeveling)
{
    // Values are chosen so that each band's pair is different, letting a swapped slot show up as a
    // wrong meter.
    setMeterLevels ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f });
    editor->timerCallback();

    const std::pair<const char*, std::pair<float, float>> expected[] = {
        { "meter-low", { 0.1f, 0.4f } },
        { "meter-mid", { 0.2f, 0.5f } },
        { "meter-high", { 0.3f, 0.6f } },
    };

    for (const auto& [id, values] : expected)
    {
        auto* meter = find<MeterComponent> (id);
        ASSERT_NE (meter, nullptr);
        // Value A is a band's peak before leveling (slots 0 to 2); value B is its peak after
        // leveling (slots 3 to 5).
        EXPECT_EQ (meter->getValueA(), values.first) << id;
        EXPECT_EQ (meter->getValueB(), values.second) << id;
    }

    // Peaks fall by a fifth of the way per tick.
    setMeterLevels ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    editor->timerCallback();
    // With the input at zero, each value keeps four fifths of itself: 0.1 becomes 0.08 and 0.6
    // becomes 0.48.
    EXPECT_FLOAT_EQ (find<MeterComponent> ("meter-low")->getValueA(), 0.08f);
    EXPECT_FLOAT_EQ (find<MeterComponent> ("meter-high")->getValueB(), 0.48f);
}

TEST_F (Editor, TheLedShowsHowFarTheLoudestBandWentPastFullScale)
{
    auto* led = find<LEDComponent> ("led-clipped");
    ASSERT_NE (led, nullptr);

    // Only the after-leveling slots count: here they are all 0, and 0 minus 1 is clamped to 0.
    setMeterLevels ({ 2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f });
    editor->timerCallback();
    EXPECT_EQ (led->getLevel(), 0.0f) << "peaks before leveling do not count; -1 is clamped to 0";

    // The LED shows the loudest after-leveling peak minus 1: the largest of 0.5, 1.25 and 1.0 is
    // 1.25, which gives 0.25.
    setMeterLevels ({ 0.0f, 0.0f, 0.0f, 0.5f, 1.25f, 1.0f });
    editor->timerCallback();
    EXPECT_FLOAT_EQ (led->getLevel(), 0.25f);

    // 3.0 minus 1 is 2, which is clamped to the top of the LED's range, 1.
    setMeterLevels ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f });
    editor->timerCallback();
    EXPECT_EQ (led->getLevel(), 1.0f);

    setMeterLevels ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f });
    // The LED falls like the meters: with nothing coming in, 1 keeps four fifths of itself and
    // becomes 0.8.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (led->getLevel(), 0.8f);
}

TEST_F (Editor, TheTimerRunsOnItsOwn)
{
    setMeterLevels ({ 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f });
    // No manual tick here: only the editor's own timer, run through the message loop, can bring
    // the mid meter up to 0.5.
    EXPECT_TRUE (MessageLoop::runUntil ([this] { return find<MeterComponent> ("meter-mid")->getValueA() == 0.5f; }));
}

TEST_F (Editor, ATickRepaintsOnlyTheWidgetsWhoseValuesChanged)
{
    // A hidden component does not pass repaint requests on, so the editor is shown before any are
    // counted.
    editor->setVisible (true);
    setMeterLevels ({ 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f });
    // This first tick brings every widget to the new levels, so the next tick has nothing left to
    // change.
    editor->timerCallback();

    // setCachedComponentImage takes ownership, so the recorder is created with new and deleted
    // when it is replaced at the end.
    auto* recorder = new RepaintRecorder();
    editor->setCachedComponentImage (recorder);
    recorder->areas.clear();   // installing it repaints once

    editor->timerCallback();
    EXPECT_TRUE (recorder->areas.isEmpty()) << "nothing changed";

    // Slot 1 is the mid band before leveling, so only the mid meter's value changes.
    processor.meterLevels[1].store (0.75f);
    editor->timerCallback();

    auto* mid = find<MeterComponent> ("meter-mid");
    ASSERT_EQ (recorder->areas.size(), 1);
    // The request covers exactly the mid meter, translated into the editor's coordinates, and not
    // the whole editor.
    EXPECT_EQ (recorder->areas[0], editor->getLocalArea (mid, mid->getLocalBounds()));

    // The range moves the floor line on all three meters, but their levels stay the same.
    PlainParameterValues::set (processor, "range", 30.0f);
    recorder->areas.clear();   // the bound knob and label followed the range
    editor->timerCallback();
    EXPECT_EQ (recorder->areas.size(), 3) << "the floor line of each meter";

    // Replacing the recorder with null deletes it and lets the editor paint normally again.
    editor->setCachedComponentImage (nullptr);
}

TEST_F (Editor, ATemplateWithoutTheMetersRunsQuietly)
{
    // Drops every widget the editor built, then loads a template where "meter-low" names a label,
    // so the cast to MeterComponent fails and there is no LED at all.
    interface().clear();
    interface().loadFromMemory (R"(<gui width="200" height="100"><label id="meter-low">not a meter</label></gui>)");
    editor->setVisible (true);

    auto* recorder = new RepaintRecorder();
    editor->setCachedComponentImage (recorder);
    recorder->areas.clear();   // installing it repaints once

    // Levels above full scale would light the LED and move every meter, yet with none of them
    // present the two ticks must ask for no repaint.
    setMeterLevels ({ 1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f });
    editor->timerCallback();
    editor->timerCallback();

    EXPECT_TRUE (recorder->areas.isEmpty());
    editor->setCachedComponentImage (nullptr);
}

//==============================================================================
/** Whether a menu (or anything else modal) is showing. */
bool menuIsOpen()
{
    // An open popup menu registers as a modal component, so the count tells whether one is
    // showing.
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

TEST_F (Editor, OnlyThePresetsButtonOpensTheMenu)
{
    // Menus need a real screen; without one the menu tests are skipped.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to show a menu on";

    // Called before any window shows, since the menu opens one on the desktop.
    tolerateXErrors();

    for (auto* button : all<juce::Button>())
    {
        // Hands every button to the editor's click listener directly; only the one with the id
        // "presets" may open a menu.
        editor->buttonClicked (button);
        EXPECT_EQ (menuIsOpen(), button->getComponentID() == "presets")
            << button->getComponentID() << " " << button->getButtonText();
        // Closes whatever opened, so each button starts with no menu showing.
        juce::PopupMenu::dismissAllActiveMenus();
    }

    // A real click on it, through the listener the template asked for.
    auto* presets = find<SmallButton> ("presets");
    ASSERT_NE (presets, nullptr);
    // triggerClick delivers the click through the message loop, so the menu appears only once the
    // loop has run.
    presets->triggerClick();
    EXPECT_TRUE (MessageLoop::runUntil ([] { return menuIsOpen(); }));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_FALSE (menuIsOpen());
}

/** Opens the preset menu from the editor and returns its window. */
juce::Component* openPresetMenu (FerrinAudioProcessorEditor& editor, vf::gui::Interface& interface)
{
    auto& desktop = juce::Desktop::getInstance();
    // The menu opens as a new desktop window, so the number of windows is counted before the
    // click.
    const auto windowsBefore = desktop.getNumComponents();
    editor.buttonClicked (dynamic_cast<juce::Button*> (interface.findComponentById (&interface, "presets")));
    // Returns the new window only when exactly one appeared, taking it as the last one added;
    // otherwise null.
    return desktop.getNumComponents() == windowsBefore + 1 ? desktop.getComponent (windowsBefore) : nullptr;
}

/** Picks the nth item (from 1) of an open menu with the keyboard, as a user may. */
void pickItem (juce::Component& menuWindow, int item)
{
    // With no item highlighted at first, n presses of the down key land on the nth item, and
    // return then picks it.
    for (int i = 0; i < item; ++i)
        menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

TEST_F (Editor, ChoosingAPresetRecallsItThroughTheParameters)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to show a menu on";

    tolerateXErrors();

    FerrinAudioProcessor reference;
    // Preset index 3 counts from 0, so it is the fourth menu item, which is why pickItem is given
    // 4.
    reference.presets.getPreset (3)->applyTo (reference.apvts);
    const auto expected = PlainParameterValues::getAll (reference);
    // Makes sure the preset differs from the defaults, since a recall that changes nothing would
    // pass anyway.
    ASSERT_NE (expected, PlainParameterValues::getAll (processor));

    HostNotificationRecorder host (processor);
    auto* menu = openPresetMenu (*editor, interface());
    ASSERT_NE (menu, nullptr);

    pickItem (*menu, 4);
    // The recall arrives through the message loop, so the test waits for the parameters to match
    // the reference.
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return PlainParameterValues::getAll (processor) == expected; }));
    EXPECT_FALSE (menuIsOpen());
    EXPECT_FALSE (host.changes.empty()) << "the host hears about the recall";
}

TEST_F (Editor, AMenuLeftOpenOutlivesItsEditorAndItsProcessorSafely)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to show a menu on";

    tolerateXErrors();

    // The editor closes: the menu stays and still recalls into the processor.
    {
        auto* menu = openPresetMenu (*editor, interface());
        ASSERT_NE (menu, nullptr);
        // Destroys the editor while its menu is still open; pending messages then run so the
        // destruction finishes before the pick.
        editor.reset();
        MessageLoop::runPending();

        FerrinAudioProcessor reference;
        // Index 1 is the second item, picked below with 2.
        reference.presets.getPreset (1)->applyTo (reference.apvts);
        pickItem (*menu, 2);
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return PlainParameterValues::getAll (processor) == PlainParameterValues::getAll (reference); }));
    }

    // Editor and processor go: picking from the menu does nothing.
    auto other = std::make_unique<FerrinAudioProcessor>();
    // A processor and editor of its own, so this part does not involve the fixture's processor at
    // all.
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other->createEditor());
    auto* otherInterface = dynamic_cast<vf::gui::Interface*> (otherEditor->getChildComponent (0));
    auto* menu = openPresetMenu (*dynamic_cast<FerrinAudioProcessorEditor*> (otherEditor.get()), *otherInterface);
    ASSERT_NE (menu, nullptr);
    otherEditor.reset();
    // Both the editor and its processor are gone before the pick, so the only thing checked is
    // that the menu still closes.
    other.reset();

    pickItem (*menu, 5);
    EXPECT_TRUE (MessageLoop::runUntil ([] { return ! menuIsOpen(); })) << "the menu stayed open";
}

//==============================================================================
TEST_F (Editor, ASecondEditorSharesTypefacesAndLookAndFeel)
{
    // The typeface list is process-wide, so the pointers taken here must stay the same for every
    // editor that follows.
    auto* typefaces = vf::gui::TypefaceList::getInstance();
    const auto roboto = typefaces->find ("Roboto");
    const auto bold = typefaces->find ("Roboto Bold");
    const auto bankGothic = typefaces->find ("Bank Gothic");
    ASSERT_NE (roboto, nullptr);
    ASSERT_NE (bold, nullptr);
    ASSERT_NE (bankGothic, nullptr);

    auto* style = LookAndFeel::getInstance();
    EXPECT_EQ (&interface().getLookAndFeel(), style);
    // The editor's look and feel is the same instance as the global default.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), style);

    const auto check = [&]
    {
        EXPECT_EQ (typefaces->find ("Roboto"), roboto);
        EXPECT_EQ (typefaces->find ("Roboto Bold"), bold);
        EXPECT_EQ (typefaces->find ("Bank Gothic"), bankGothic);
        EXPECT_EQ (LookAndFeel::getInstance(), style);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), style);

        // The first installation gave the style the interface's Roboto at 15; it stays.
        const auto font = style->getPopupMenuFont();
        EXPECT_EQ (font.getTypefacePtr(), roboto);
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    };

    {
        FerrinAudioProcessor secondProcessor;
        std::unique_ptr<juce::AudioProcessorEditor> second (secondProcessor.createEditor());
        // The second editor's interface gets the very same style object, not a copy of it.
        EXPECT_EQ (&second->getChildComponent (0)->getLookAndFeel(), style);
        check();
    }

    // After it closed, and for a third one opened after that.
    check();
    // This third editor is made while the fixture's own editor is still open, on the same
    // processor.
    std::unique_ptr<juce::AudioProcessorEditor> third (processor.createEditor());
    check();
}

TEST_F (Editor, ClosingLeavesTheStyleAndFontsForTheNextEditor)
{
    auto* style = LookAndFeel::getInstance();
    // Closing the only editor must not uninstall the global style or release the registered fonts.
    editor.reset();

    EXPECT_EQ (LookAndFeel::getInstance(), style);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), style);
    EXPECT_NE (vf::gui::TypefaceList::getInstance()->find ("Roboto"), nullptr);

    // A new editor on the same processor builds at full size again using the style that was left
    // behind.
    editor.reset (dynamic_cast<FerrinAudioProcessorEditor*> (processor.createEditor()));
    EXPECT_EQ (editor->getWidth(), 540);
}

//==============================================================================
/** How many pixels of the two images differ; the whole area when their sizes do. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes count as fully different, measured by the first image's area.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;

    return count;
}

// One test for every kind: the theme folder beside this program is shared by its processes.
TEST (EditorTheme, AThemeFileThatIsNoRegularFileIsIgnoredWithoutWaiting)
{
    struct ThemeFolder
    {
        // The folder sits beside the test program and is named after it with the extension
        // ".theme"; it is deleted both on the way in and on the way out, so what earlier runs left
        // behind cannot change the drawing.
        ThemeFolder()   { folder.deleteRecursively(); }
        ~ThemeFolder()  { folder.deleteRecursively(); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::currentApplicationFile).withFileExtension (".theme");
    } theme;

    FerrinAudioProcessor processor;

    // Each drawing opens a fresh editor, snapshots it and closes it, so any theme file is read
    // anew every time.
    const auto drawnEditor = [&processor]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    };

    // The reference picture is taken before the theme folder exists.
    const auto withoutTheme = drawnEditor();
    ASSERT_EQ (withoutTheme.getWidth(), 540);
    ASSERT_TRUE (theme.folder.createDirectory());
    const auto file = theme.folder.getChildFile ("colors.xml");

    // Every kind reuses the same path for colors.xml, so each one is removed before the next is
    // made.
    for (const auto& [name, kind] : NotRegularFiles::all)
    {
        ASSERT_TRUE (NotRegularFiles::make (kind, file)) << name;
        {
            // The watchdog covers only opening and drawing the editor, and its name says which
            // file kind was being read.
            const ScopedWatchdog watchdog (std::string ("opening the editor with a theme file that is a ") + name);
            // Pixel-for-pixel equality with the unthemed drawing shows the file was ignored.
            EXPECT_EQ (differingPixels (drawnEditor(), withoutTheme), 0) << name;
        }
        NotRegularFiles::remove (file);
    }
}
} // namespace
