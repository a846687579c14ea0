// Three instances of the plug-in in one host process, their editors open side by side. The
// framework's VST3 hosting hands every plug-in view the same run loop object (Ardour does too),
// and the plug-in's window and message events reach it only through that run loop. Editors are
// closed, opened again and instances deleted in many orders; after every step each editor still
// open must draw what the host changes and take the mouse.
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/CaseName.h"
#include "tests/support/ForgivingXErrors.h"
#include "tests/support/HostedBundle.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// After every framework header: Xlib's macros would clash with their names.
#include "tests/support/ScreenChanges.h"
#include "tests/support/XScreen.h"

namespace
{
// Where things are in the editor's template, in editor coordinates.
const juce::Rectangle<int> attackKnobAndLabel { 186, 134, 64, 53 };
const juce::Point<int> hardKneeBox { 66, 266 };
const juce::Point<int> headerPanelPoint { 270, 22 };

enum class Action { closeEditor, deleteInstance, openEditor };

struct Step
{
    Action action;
    int instance;
};

Step closing (int instance)  { return { Action::closeEditor, instance }; }
Step deleting (int instance) { return { Action::deleteInstance, instance }; }
Step opening (int instance)  { return { Action::openEditor, instance }; }

/** A sequence of steps after all three editors (instances 0, 1 and 2) are open. */
struct OrderCase
{
    std::string name;
    std::vector<Step> steps;
};

void PrintTo (const OrderCase& c, std::ostream* os) { *os << c.name; }

std::string describe (const Step& step)
{
    const char* const verbs[] = { "closing the editor of", "deleting", "opening the editor of" };
    return std::string (verbs[(int) step.action]) + " instance " + std::to_string (step.instance);
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return *parameter;

    throw std::invalid_argument (name.toStdString());
}

class HostedEditorsSharingARunLoop : public ::testing::TestWithParam<OrderCase>
{
protected:
    struct Slot
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::Point<int> place;
    };

    void SetUp() override
    {
        if (! screen.isUsable())
            GTEST_SKIP() << "no X display with the XTEST extension";

        tolerateXErrors();
        hosted.describe();
        ASSERT_EQ (hosted.descriptions.size(), 1);

        const juce::Point<int> places[] = { { 40, 40 }, { 620, 40 }, { 40, 460 } };

        for (size_t index = 0; index < slots.size(); ++index)
        {
            juce::String error;
            slots[index].instance = hosted.load (error);
            ASSERT_NE (slots[index].instance, nullptr) << error;
            slots[index].instance->prepareToPlay (48000.0, 512);
            slots[index].place = places[index];
        }

        for (auto& slot : slots)
            ASSERT_NO_FATAL_FAILURE (openEditor (slot));
    }

    void TearDown() override
    {
        for (auto& slot : slots)
            slot.editor.reset();

        for (auto& slot : slots)
            deleteInstance (slot);

        MessageLoop::runFor (20);
    }

    void openEditor (Slot& slot)
    {
        ASSERT_NE (slot.instance, nullptr);
        slot.editor.reset (slot.instance->createEditorIfNeeded());
        ASSERT_NE (slot.editor, nullptr);
        slot.editor->setTopLeftPosition (slot.place);
        slot.editor->addToDesktop (0);
        slot.editor->setVisible (true);

        const auto header = juce::Rectangle<int> (1, 1) + slot.place + headerPanelPoint;
        ASSERT_TRUE (MessageLoop::runUntil ([&] { return screen.grab (header).getPixelAt (0, 0).getARGB() == 0xFF424242u; }))
            << "the plug-in's view never showed its header panel";
        ASSERT_TRUE (ScreenChanges::runUntilStill (screen, slot.editor->getScreenBounds()))
            << "the plug-in's view kept changing";
    }

    static void deleteInstance (Slot& slot)
    {
        if (slot.instance != nullptr)
            slot.instance->releaseResources();

        slot.instance.reset();
    }

    void perform (const Step& step)
    {
        auto& slot = slots[(size_t) step.instance];

        switch (step.action)
        {
            case Action::closeEditor:    slot.editor.reset(); break;
            case Action::deleteInstance: ASSERT_EQ (slot.editor, nullptr); deleteInstance (slot); break;
            case Action::openEditor:     openEditor (slot); break;
        }

        settle();
    }

    /** Runs the message loop until the editors still open and the X keyboard focus have stopped
        changing (see ScreenChanges::runUntilSettled). */
    void settle()
    {
        juce::Rectangle<int> area;

        for (const auto& slot : slots)
            if (slot.editor != nullptr)
                area = area.isEmpty() ? slot.editor->getScreenBounds() : area.getUnion (slot.editor->getScreenBounds());

        EXPECT_TRUE (ScreenChanges::runUntilSettled (screen, area)) << "the editors or the keyboard focus kept changing";
    }

    /** The host moves Attack, which the knob and its label show; then a click on "Hard knee"
        switches it over. */
    void expectResponsive (int index)
    {
        auto& slot = slots[(size_t) index];
        const auto knobArea = attackKnobAndLabel + slot.place;
        const auto before = screen.grab (knobArea);

        auto& attack = parameterNamed (*slot.instance, "Attack");
        attack.setValueNotifyingHost (attack.getValue() < 0.5f ? 0.8f : 0.2f);

        EXPECT_TRUE (MessageLoop::runUntil ([&] { return ! ScreenChanges::differences (before, screen.grab (knobArea)).isEmpty(); }))
            << "editor " << index << " did not show Attack as the host set it";

        auto& hardKnee = parameterNamed (*slot.instance, "Hard knee");
        const auto wasOn = hardKnee.getValue() >= 0.5f;

        screen.moveMouseTo (slot.place + hardKneeBox);
        MessageLoop::runFor (20);
        screen.pressLeftButton (true);
        MessageLoop::runFor (20);
        screen.pressLeftButton (false);

        EXPECT_TRUE (MessageLoop::runUntil ([&] { return (hardKnee.getValue() >= 0.5f) != wasOn; }))
            << "editor " << index << " did not take a click on \"Hard knee\"";
    }

    XScreen screen;
    HostedBundle hosted;
    std::array<Slot, 3> slots;
};
} // namespace

TEST_P (HostedEditorsSharingARunLoop, TheEditorsStillOpenDrawAndTakeTheMouseAfterEveryStep)
{
    for (const auto& step : GetParam().steps)
    {
        SCOPED_TRACE ("after " + describe (step));
        ASSERT_NO_FATAL_FAILURE (perform (step));

        for (int index = 0; index < (int) slots.size(); ++index)
            if (slots[(size_t) index].editor != nullptr)
                expectResponsive (index);

        if (HasFailure())
            return; // the later steps would only wait out their time
    }
}

// Every order of closing the three editors; instances deleted at once, later, or with editors
// still open elsewhere; a closed editor opened again, also after the last one was closed.
INSTANTIATE_TEST_SUITE_P (Orders, HostedEditorsSharingARunLoop, ::testing::Values (
    OrderCase { "Closed012EachDeletedAtOnce",
                { closing (0), deleting (0), closing (1), deleting (1), closing (2), deleting (2) } },
    OrderCase { "Closed021TwoDeletedBeforeTheLastCloses",
                { closing (0), closing (2), deleting (2), deleting (0), closing (1), deleting (1) } },
    OrderCase { "Closed102OneOpenedAgain",
                { closing (1), deleting (1), closing (0), opening (0), closing (2), deleting (2), closing (0) } },
    OrderCase { "Closed120DeletedInTheOrderClosed",
                { closing (1), closing (2), deleting (1), deleting (2), closing (0), deleting (0) } },
    OrderCase { "Closed201EachDeletedAtOnce",
                { closing (2), deleting (2), closing (0), deleting (0), closing (1), deleting (1) } },
    OrderCase { "Closed210ThenTwoOpenedAgain",
                { closing (2), closing (1), closing (0), opening (1), opening (2), closing (1), deleting (0), closing (2) } }),
    CaseName {});
