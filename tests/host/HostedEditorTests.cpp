// The plug-in's editor as a host opens it: the built bundle loaded through the framework's VST3
// hosting, its view embedded in a window of the host, looked at on the X server's screen and
// driven with the server's own mouse.
#include "tests/support/HostedEditor.h"

#include <atomic>

namespace
{
using ScreenChanges::differences;

// More of the editor's template, in editor coordinates.
const juce::Rectangle<int> attackKnobAndLabel { 186, 134, 64, 53 };

/** Counts the change gestures the host hears for every parameter of the instance. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioPluginInstance& instanceToWatch) : instance (instanceToWatch)
    {
        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
    }

    std::atomic<int> starts { 0 }, ends { 0 }, changes { 0 };
    std::atomic<int> lastIndex { -1 };

private:
    void parameterValueChanged (int, float) override { ++changes; }

    void parameterGestureChanged (int index, bool starting) override
    {
        lastIndex = index;
        ++(starting ? starts : ends);
    }

    juce::AudioPluginInstance& instance;
};
} // namespace

TEST_F (HostedEditor, OpensAt540By380AndKeepsItsSize)
{
    openEditor();
    EXPECT_EQ (editor->getWidth(), 540);
    EXPECT_EQ (editor->getHeight(), 380);
    ASSERT_EQ (editor->getNumChildComponents(), 1);

    // The host asks for more room; a plug-in view that cannot resize keeps its size.
    editor->setSize (700, 500);
    settle();
    EXPECT_EQ (editor->getChildComponent (0)->getWidth(), 540);
    EXPECT_EQ (editor->getChildComponent (0)->getHeight(), 380);
}

TEST_F (HostedEditor, AKnobAndItsLabelFollowAParameterMovedByTheHost)
{
    openEditor();
    MessageLoop::runFor (100);
    const auto before = grab();

    parameterNamed ("Attack").setValueNotifyingHost (0.9f);

    // The knob and the value label below it both change (the area is then more than the
    // knob's 38 pixels high), and nothing else does.
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return differences (before, grab()).getHeight() > 40; }))
        << "knob and label: " << differences (before, grab()).toString();
    settle();

    const auto changed = differences (before, grab());
    EXPECT_TRUE (attackKnobAndLabel.contains (changed)) << changed.toString();
}

TEST_F (HostedEditor, DraggingAKnobIsOneGestureForTheHost)
{
    openEditor();
    MessageLoop::runFor (100);

    auto& range = parameterNamed ("Range");
    const auto valueBefore = range.getValue();
    GestureRecorder host (*instance);

    const auto knob = editor->getScreenPosition() + rangeKnobCentre;
    screen.moveMouseTo (knob);
    MessageLoop::runFor (50);
    screen.pressLeftButton (true);
    MessageLoop::runFor (50);

    for (int step = 1; step <= 10; ++step)
    {
        screen.moveMouseTo (knob.translated (0, -5 * step));
        MessageLoop::runFor (20);
    }

    screen.pressLeftButton (false);
    EXPECT_TRUE (MessageLoop::runUntil ([&] { return host.ends.load() > 0; }));
    settle();

    EXPECT_EQ (host.starts.load(), 1);
    EXPECT_EQ (host.ends.load(), 1);
    EXPECT_EQ (host.lastIndex.load(), range.getParameterIndex());
    EXPECT_GT (host.changes.load(), 0);
    EXPECT_GT (range.getValue(), valueBefore) << "dragging up turns the knob up";
}

TEST_F (HostedEditor, ClosesAndOpensAgain)
{
    openEditor();
    const auto first = grab();
    editor.reset();
    MessageLoop::runFor (100);

    openEditor();
    MessageLoop::runFor (100);
    const auto second = grab();

    EXPECT_TRUE (differences (first, second).isEmpty()) << "the reopened editor looks as it did: "
                                                         << differences (first, second).toString();
    EXPECT_EQ (pixel ({ 5, 5 }), 0xFF373737u);
}

TEST_F (HostedEditor, APresetMenuLeftOpenGoesAwayWithThePlugIn)
{
    openEditor();
    MessageLoop::runFor (100);

    // The menu opens at the mouse pointer, as a window of its own, reaching out to the right
    // of the editor; look there, where nothing else is.
    const auto button = editor->getScreenPosition() + presetsButtonCentre;
    const juce::Rectangle<int> besideThePointer (editor->getScreenBounds().getRight() + 5, button.y + 10, 30, 30);
    screen.moveMouseTo (button);
    MessageLoop::runFor (50);
    const auto before = screen.grab (besideThePointer);

    screen.pressLeftButton (true);
    MessageLoop::runFor (30);
    screen.pressLeftButton (false);

    // Moving away from the button keeps the menu (no item is under the pointer once it leaves).
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return ! differences (before, screen.grab (besideThePointer)).isEmpty(); }))
        << "no menu appeared";

    // Close the editor, then unload the plug-in with the menu still open.
    editor.reset();
    MessageLoop::runFor (100);
    instance->releaseResources();
    instance.reset();

    EXPECT_TRUE (MessageLoop::runUntil ([&] { return differences (before, screen.grab (besideThePointer)).isEmpty(); }))
        << "the menu stayed on screen after the plug-in went";
}
