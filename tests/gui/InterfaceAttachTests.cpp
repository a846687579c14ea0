// Attaching an interface to an editor or dialog window, following its size, and the stored
// window size of a resizable template.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SmallTestProcessor.h"

#include "engine/FerrinAudioProcessor.h"
#include "gui/TextNumbers.h"

#include <gtest/gtest.h>

using GuiTest::InspectableInterface;
using GuiTest::TestEditor;

namespace
{
// Members are built in declaration order, so the processor exists before the editor is built from
// it, and the interface is destroyed first. The constructor registers the test factories and
// points the interface at the processor's parameter state, which is where the stored window size
// is read and written.
class Attaching : public ::testing::Test
{
protected:
    Attaching()
    {
        GuiTest::registerTestFactories (interface);
        interface.valueTreeState = &processor.apvts;
    }

    // Returns the "windowSize" child of the processor's state. An invalid tree means nothing has
    // been stored yet, which is what the isValid checks below rely on.
    juce::ValueTree windowSize() { return processor.apvts.state.getChildWithName ("windowSize"); }

    SmallTestProcessor processor;
    TestEditor editor { processor };
    InspectableInterface interface;
};

struct SizeCase
{
    int width, height;            ///< the interface's size when attachTo is called
    // The editor size the test expects once attachTo has run.
    int editorWidth, editorHeight;
};

class AttachSizes : public Attaching,
                    public ::testing::WithParamInterface<SizeCase>
{
};

// Attaching to an editor makes the interface a visible child in attach mode 1 and copies the
// interface's size to the editor. Each zero side is filled on its own, so the {300, 0} case keeps
// 300 wide and gets 200 high.
TEST_P (AttachSizes, EditorTakesTheInterfacesSize)
{
    interface.setSize (GetParam().width, GetParam().height);
    interface.attachTo (editor);

    EXPECT_EQ (interface.getParentComponent(), &editor);
    EXPECT_TRUE (interface.isVisible());
    EXPECT_EQ (interface.attachMode, 1);
    EXPECT_EQ (editor.getWidth(), GetParam().editorWidth);
    EXPECT_EQ (editor.getHeight(), GetParam().editorHeight);
}

INSTANTIATE_TEST_SUITE_P (Cases, AttachSizes, ::testing::Values (
    SizeCase { 540, 380, 540, 380 },
    SizeCase { 300, 0, 300, 200 },     // a side of 0 gives the editor 500 by 200 on that side
    SizeCase { 0, 120, 500, 120 },
    SizeCase { 0, 0, 640, 480 }));     // no size at all: the interface becomes 640 by 480 first

// The template's size is applied when it loads, before any attach, and attachTo copies it to the
// editor. A template without resizable='true' leaves the editor fixed.
TEST_F (Attaching, LoadedTemplateSizesTheEditor)
{
    interface.loadFromMemory ("<gui width='540' height='380'><panel behave='fill'/></gui>");
    EXPECT_EQ (interface.getBounds(), juce::Rectangle<int> (0, 0, 540, 380));

    interface.attachTo (editor);
    EXPECT_EQ (editor.getBounds().getWidth(), 540);
    EXPECT_EQ (editor.getBounds().getHeight(), 380);
    EXPECT_FALSE (editor.isResizable());
}

// Here the load comes after the attach, and the editor still follows the loaded 410 by 220. A
// later load therefore resizes whatever the interface is already attached to.
TEST_F (Attaching, ReloadResizesTheParent)
{
    interface.attachTo (editor);
    interface.loadFromMemory ("<gui width='410' height='220'/>");
    EXPECT_EQ (editor.getWidth(), 410);
    EXPECT_EQ (editor.getHeight(), 220);
}

// The interface is attached to a plain 10 by 10 component inside the editor. It still reports mode
// 1, the editor takes the template's 200 width, and the holder keeps its own 10.
TEST_F (Attaching, NearestEditorAboveIsFound)
{
    juce::Component holder;
    holder.setSize (10, 10);
    editor.addAndMakeVisible (holder);

    interface.loadFromMemory ("<gui width='200' height='100'/>");
    interface.attachTo (holder);

    EXPECT_EQ (interface.attachMode, 1);
    EXPECT_EQ (editor.getWidth(), 200);
    EXPECT_EQ (holder.getWidth(), 10);
}

// The interface listens to the editor, which is not its direct parent, and is destroyed while the
// editor lives on. The later editor resize must not reach it, and the holder must have no children
// left.
TEST_F (Attaching, InterfaceGoneBeforeTheEditorLeavesNoListenerBehind)
{
    juce::Component holder;
    editor.addAndMakeVisible (holder);

    {
        InspectableInterface inner;
        inner.loadFromMemory ("<gui width='200' height='100'/>");
        inner.attachTo (holder);
        ASSERT_EQ (inner.attachMode, 1);
    }

    // The editor it listened to is not its parent; resizing it must not reach the old interface.
    editor.setSize (300, 300);
    EXPECT_EQ (holder.getNumChildComponents(), 0);
}

TEST_F (Attaching, DialogWindowIsSizedToo)
{
    // The arguments are a name, a background colour, Escape triggering the close button, and false
    // for adding to the desktop, so no window opens on screen. Attaching to a dialog gives mode 2.
    juce::DialogWindow dialog ("dialog", juce::Colours::black, true, false);
    interface.loadFromMemory ("<gui width='320' height='240' resizable='true'/>");
    interface.attachTo (dialog);

    EXPECT_EQ (interface.attachMode, 2);
    EXPECT_EQ (dialog.getWidth(), 320);
    EXPECT_EQ (dialog.getHeight(), 240);
    EXPECT_TRUE (dialog.isResizable());
}

//==============================================================================
TEST_F (Attaching, ResizableTemplateStoresTheWindowSizeAndFollowsIt)
{
    // Only a resizable template, once attached, writes the window size. The write happens when the
    // editor is later resized, not when attachTo runs.
    interface.loadFromMemory ("<gui width='300' height='200' resizable='true'><panel id='p' behave='fill'/></gui>");
    interface.attachTo (editor);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_FALSE (windowSize().isValid());   // attaching alone stores nothing

    // This resize writes 700 by 500 into the state and only marks the layout invalid; the layout
    // is not redone at this point.
    editor.setSize (700, 500);

    ASSERT_TRUE (windowSize().isValid());
    EXPECT_EQ ((int) windowSize()["width"], 700);
    EXPECT_EQ ((int) windowSize()["height"], 500);
    EXPECT_TRUE (interface.layoutInvalid);

    // The next paint lays the tree out at the new size.
    GuiTest::render (editor);
    // Rendering clears the flag, and the panel with behave='fill' takes the whole new 700 by 500.
    EXPECT_FALSE (interface.layoutInvalid);
    EXPECT_EQ (interface.getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
    EXPECT_EQ (interface.findComponentById (&interface, "p")->getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
}

// A fixed template still lays its content out at the editor's new size after the next paint, but
// it writes no windowSize child.
TEST_F (Attaching, FixedTemplateStoresNothingButFollowsTheEditor)
{
    interface.loadFromMemory ("<gui width='300' height='200'><panel id='p' behave='fill'/></gui>");
    interface.attachTo (editor);
    editor.setSize (700, 500);
    GuiTest::render (editor);

    EXPECT_FALSE (windowSize().isValid());
    EXPECT_EQ (interface.findComponentById (&interface, "p")->getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
}

// The stored 700 by 500 already exists when a resizable template loads after the attach. The load
// uses it in place of the template's 300 by 200, for both the interface and the editor.
TEST_F (Attaching, StoredSizeIsUsedByALoadAfterAttaching)
{
    processor.apvts.state.getOrCreateChildWithName ("windowSize", nullptr).setProperty ("width", 700, nullptr).setProperty ("height", 500, nullptr);

    interface.attachTo (editor);
    interface.loadFromMemory ("<gui width='300' height='200' resizable='true'><panel behave='fill'/></gui>");

    EXPECT_EQ (interface.getBounds(), juce::Rectangle<int> (0, 0, 700, 500));
    EXPECT_EQ (editor.getWidth(), 700);
    EXPECT_EQ (editor.getHeight(), 500);
}

// The same stored size is not used when the load comes first. So a saved size is restored only if
// attachTo runs before loadFromMemory.
TEST_F (Attaching, StoredSizeIsIgnoredByALoadBeforeAttaching)
{
    processor.apvts.state.getOrCreateChildWithName ("windowSize", nullptr).setProperty ("width", 700, nullptr).setProperty ("height", 500, nullptr);

    interface.loadFromMemory ("<gui width='300' height='200' resizable='true'/>");
    interface.attachTo (editor);

    EXPECT_EQ (editor.getWidth(), 300);
    EXPECT_EQ (editor.getHeight(), 200);
}

// A template without resizable='true' keeps its own 300 width even though a size is stored and the
// interface is attached.
TEST_F (Attaching, StoredSizeIsIgnoredByAFixedTemplate)
{
    processor.apvts.state.getOrCreateChildWithName ("windowSize", nullptr).setProperty ("width", 700, nullptr).setProperty ("height", 500, nullptr);

    interface.attachTo (editor);
    interface.loadFromMemory ("<gui width='300' height='200'/>");
    EXPECT_EQ (editor.getWidth(), 300);
}

// A failed load leaves root null. A resize still marks the layout invalid, but with no resizable
// template loaded nothing is stored.
TEST_F (Attaching, ResizeBeforeAnyLoadOnlyStoresAndInvalidates)
{
    interface.attachTo (editor);
    interface.loadFromMemory ("<gui><nothing/></gui>");   // fails: no root node
    ASSERT_EQ (interface.root, nullptr);

    editor.setSize (123, 45);
    EXPECT_TRUE (interface.layoutInvalid);
    EXPECT_FALSE (windowSize().isValid());   // not resizable: nothing stored
}

//==============================================================================
struct StoredValueCase
{
    // The stored value as it might appear in the state.
    juce::var value;
    // The int that text::toInt is expected to return for it.
    int asInt;
};

class StoredWindowSizeValues : public ::testing::TestWithParam<StoredValueCase>
{
};

TEST_P (StoredWindowSizeValues, ReadAsIntWithoutSurprises)
{
    EXPECT_EQ (vf::gui::text::toInt (GetParam().value), GetParam().asInt);
}

// The cases trace each conversion rule. 5000000000 minus 2^32 (4294967296) is 705032704, so only
// the low 32 bits are kept. 512.9 is cut to 512 and NaN gives 0. Out-of-range doubles, 1e300 and
// minus infinity, clamp to the int limits. "480px" yields its leading number, true gives 1, and an
// empty var gives 0.
INSTANTIATE_TEST_SUITE_P (Cases, StoredWindowSizeValues, ::testing::Values (
    StoredValueCase { juce::var (640), 640 },
    StoredValueCase { juce::var ((juce::int64) 5000000000), 705032704 },
    StoredValueCase { juce::var (512.9), 512 },
    StoredValueCase { juce::var (std::numeric_limits<double>::quiet_NaN()), 0 },
    StoredValueCase { juce::var (1.0e300), 2147483647 },
    StoredValueCase { juce::var (-std::numeric_limits<double>::infinity()), -2147483647 - 1 },
    StoredValueCase { juce::var ("480px"), 480 },
    StoredValueCase { juce::var ("-2147483648"), -2147483647 - 1 },
    StoredValueCase { juce::var (true), 1 },
    StoredValueCase { juce::var(), 0 }));

// A width of "lots" and a NaN height are stored. The load reports no message, and the interface
// ends up at the panel's 40 by 30 rather than the template's 300 by 200.
TEST_F (Attaching, OddStoredSizeStillBuilds)
{
    processor.apvts.state.getOrCreateChildWithName ("windowSize", nullptr)
        .setProperty ("width", "lots", nullptr)
        .setProperty ("height", std::numeric_limits<double>::quiet_NaN(), nullptr);

    interface.attachTo (editor);
    interface.loadFromMemory ("<gui width='300' height='200' resizable='true'><panel width='40' height='30'/></gui>");

    // A stored 0 by 0 lets the content decide.
    EXPECT_TRUE (interface.messages.isEmpty());
    EXPECT_EQ (interface.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
}

//==============================================================================
TEST (WindowSizeState, SurvivesSavingAndRestoringThePlugInState)
{
    // This test runs the stored size through getStateInformation and setStateInformation on the
    // full processor.
    FerrinAudioProcessor source;

    {
        // The editor and interface are destroyed at the end of this scope. The size written by the
        // resize survives them because it lives in the processor's state, not in the interface.
        TestEditor editor (source);
        InspectableInterface interface;
        GuiTest::registerTestFactories (interface);
        interface.valueTreeState = &source.apvts;
        interface.loadFromMemory ("<gui width='300' height='200' resizable='true'/>");
        interface.attachTo (editor);
        editor.setSize (640, 410);
    }

    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    FerrinAudioProcessor restored;
    // The saved byte count is passed as an int, as setStateInformation takes it.
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    const auto size = restored.apvts.state.getChildWithName ("windowSize");
    ASSERT_TRUE (size.isValid());
    EXPECT_EQ ((int) size["width"], 640);
    EXPECT_EQ ((int) size["height"], 410);

    // A new editor opens at the stored size.
    TestEditor editor (restored);
    // No test factories are registered here; the template has no child elements, so none are
    // needed.
    InspectableInterface interface;
    interface.valueTreeState = &restored.apvts;
    // The attach comes before the load, the order the stored size needs in order to be applied.
    interface.attachTo (editor);
    interface.loadFromMemory ("<gui width='300' height='200' resizable='true'/>");
    EXPECT_EQ (editor.getWidth(), 640);
    EXPECT_EQ (editor.getHeight(), 410);
}

// The parameter and the windowSize child travel in the same saved state, and restoring one must
// not drop the other.
TEST (WindowSizeState, ParametersRestoreBesideIt)
{
    FerrinAudioProcessor source;
    // setValueNotifyingHost takes a normalised 0 to 1 value, and getValue returns the same
    // normalised 0.25 after the restore.
    source.apvts.getParameter ("attack")->setValueNotifyingHost (0.25f);
    source.apvts.state.getOrCreateChildWithName ("windowSize", nullptr).setProperty ("width", 800, nullptr).setProperty ("height", 600, nullptr);

    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    FerrinAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_FLOAT_EQ (restored.apvts.getParameter ("attack")->getValue(), 0.25f);
    EXPECT_EQ ((int) restored.apvts.state.getChildWithName ("windowSize")["width"], 800);
}
} // namespace
