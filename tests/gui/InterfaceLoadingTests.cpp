// Loading a template into an interface: the document check, building, hooks and errors.
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

using GuiTest::InspectableInterface;
using GuiTest::RecordingSink;

namespace
{
class InterfaceLoading : public ::testing::Test
{
protected:
    // The sink is connected before any load, so every hook the load calls is recorded in
    // sink.events.
    InterfaceLoading()
    {
        GuiTest::registerTestFactories (interface);
        interface.eventSink = &sink;
    }

    void load (const char* xml) { interface.loadFromMemory (xml); }

    RecordingSink sink;
    InspectableInterface interface;
};

//==============================================================================
struct InvalidDocument
{
    const char* name;
    // When this is null, load is called directly with nullptr, because loadFromMemory takes text.
    const char* xml;   ///< null: load is given no element
};

class RejectedDocument : public InterfaceLoading,
                         public ::testing::WithParamInterface<InvalidDocument>
{
};

// A valid one-panel template is built first, and its events are cleared, so only the effects of
// the rejected document remain to be checked.
TEST_P (RejectedDocument, OnlyShowsXmlIsInvalid)
{
    load ("<gui width='100' height='50'><panel id='first'/></gui>");
    ASSERT_EQ (interface.getNumChildComponents(), 1);
    sink.events.clear();

    if (GetParam().xml == nullptr)
        interface.load (nullptr);
    else
        load (GetParam().xml);

    // Nothing else changes: the first build stays, no hook is called.
    EXPECT_TRUE (interface.hasOnlyMessage (1, "Xml is invalid!")) << interface.messageTexts().joinIntoString ("|");
    EXPECT_EQ (interface.getNumChildComponents(), 1);
    EXPECT_NE (interface.root, nullptr);
    EXPECT_TRUE (sink.events.isEmpty());
}

// The lambda turns each case's name into the test name suffix.
INSTANTIATE_TEST_SUITE_P (Documents, RejectedDocument, ::testing::Values (
    InvalidDocument { "NoElement", nullptr },
    InvalidDocument { "UpperCaseRoot", "<GUI/>" },
    InvalidDocument { "OtherRoot", "<interface><panel/></interface>" },
    InvalidDocument { "NotXml", "this is no xml" },
    InvalidDocument { "Unclosed", "<gui><panel>" },
    InvalidDocument { "Empty", "" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The document is 5000 levels deep and never closed. The test expects the same single invalid-XML
// error as the rejected documents above.
TEST_F (InterfaceLoading, DocumentTooDeepToParseIsInvalid)
{
    std::string xml ("<gui>");

    for (int i = 0; i < 5000; ++i)
        xml += "<panel>";

    load (xml.c_str());
    EXPECT_TRUE (interface.hasOnlyMessage (1, "Xml is invalid!"));
}

//==============================================================================
TEST_F (InterfaceLoading, BuildsInDocumentOrderAndSizesFromTheRoot)
{
    load ("<gui width='540' height='380'>"
          "  <column id='outer' behave='fill'><text id='a'>One</text><text id='b'>Two</text></column>"
          "  <panel id='last' width='10' height='10'/>"
          "</gui>");

    ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    EXPECT_EQ (interface.getBounds(), juce::Rectangle<int> (0, 0, 540, 380));

    // Every built component is a direct child, parents before their children.
    juce::StringArray ids;

    // Every built component is added straight to the interface, so the texts inside the column
    // appear in this list as siblings of the column.
    for (auto* child : interface.getChildren())
        ids.add (child->getComponentID());

    EXPECT_EQ (ids.joinIntoString (" "), "outer a b last");
    EXPECT_EQ (interface.components.size(), 4);

    // The nesting lives in the nodes.
    ASSERT_EQ (interface.root->children.size(), 2);
    const auto outer = interface.root->children[0];
    ASSERT_EQ (outer->children.size(), 2);
    EXPECT_EQ (outer->children[0]->component->getComponentID(), "a");
    // A successful load calls the "loaded" hook exactly once.
    EXPECT_EQ (sink.events.joinIntoString (" "), "loaded");
}

// Without a size on the root, each side takes the largest child's extent: width max(120, 60) =
// 120, height max(30, 45) = 45.
TEST_F (InterfaceLoading, RootWithoutSizeTakesTheSizeOfItsContent)
{
    load ("<gui><panel width='120' height='30'/><panel width='60' height='45'/></gui>");
    EXPECT_EQ (interface.getBounds(), juce::Rectangle<int> (0, 0, 120, 45));
}

// A placeholder is replaced only when it is the entire value. The second text starts with a space
// and keeps the braces as written; it is child 2, after the column and the first text.
TEST_F (InterfaceLoading, VariablesReachTextAndIdsAsWholeValues)
{
    interface.setVariable ("where", "top");
    load ("<gui><column><text id='{{ where }}'>{{ version }}</text><text> {{ version }}</text></column></gui>");

    auto* label = dynamic_cast<juce::Label*> (interface.findComponentById (&interface, "top"));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "1.2.0");
    EXPECT_EQ (dynamic_cast<juce::Label*> (interface.getChildComponent (2))->getText(), " {{ version }}");
}

// The website and email values are checked only by their form, not their exact text.
TEST_F (InterfaceLoading, BuiltInVariablesNameThePlugIn)
{
    EXPECT_EQ (juce::String (interface.getVariable ("name")), "Tamsel Compressor");
    EXPECT_EQ (juce::String (interface.getVariable ("manufacturer")), "Vellum Forge");
    EXPECT_EQ (juce::String (interface.getVariable ("version")), "1.2.0");
    EXPECT_TRUE (juce::String (interface.getVariable ("website")).startsWith ("http"));
    EXPECT_TRUE (juce::String (interface.getVariable ("email")).contains ("@"));
}

// The value read before 200 more variables are added must still read "blue" afterwards. After
// removeVariable, the name reads as empty.
TEST_F (InterfaceLoading, VariablesCanBeSetReadAndRemoved)
{
    EXPECT_TRUE (interface.getVariable ("never").isEmpty());

    interface.setVariable ("colour", "blue");
    const auto view = interface.getVariable ("colour");

    // Other variables coming and going leave the view valid.
    for (int i = 0; i < 200; ++i)
        interface.setVariable ("v" + juce::String (i), "x");

    EXPECT_EQ (juce::String (view), "blue");

    interface.removeVariable ("colour");
    EXPECT_TRUE (interface.getVariable ("colour").isEmpty());
}

// '0.3' gives alpha 0.3, and an empty or absent alpha leaves 1, while non-numeric text gives 0. A
// data- attribute becomes a component property without its prefix, and its value is not
// substituted.
TEST_F (InterfaceLoading, CommonAttributes)
{
    load ("<gui>"
          "  <panel id='a' alpha='0.3' data-mode='bidirectional' data-raw='{{ version }}' width='5' height='5'/>"
          "  <panel id='b' alpha='' width='5' height='5'/>"
          "  <panel id='c' width='5' height='5'/>"
          "  <panel id='d' alpha='nothing' width='5' height='5'/>"
          "</gui>");

    auto* a = interface.findComponentById (&interface, "a");
    ASSERT_NE (a, nullptr);
    EXPECT_NEAR (a->getAlpha(), 0.3f, 0.005f);
    EXPECT_EQ (a->getProperties()["mode"].toString(), "bidirectional");
    EXPECT_EQ (a->getProperties()["raw"].toString(), "{{ version }}");
    EXPECT_EQ (interface.findComponentById (&interface, "b")->getAlpha(), 1.0f);
    EXPECT_EQ (interface.findComponentById (&interface, "c")->getAlpha(), 1.0f);
    EXPECT_EQ (interface.findComponentById (&interface, "d")->getAlpha(), 0.0f);
}

//==============================================================================
struct BuildError
{
    const char* name;
    const char* xml;
    const char* message;
};

class FailedBuild : public InterfaceLoading,
                    public ::testing::WithParamInterface<BuildError>
{
};

// A failed build clears everything, including the earlier warning, and then reports only the
// error. The sink sees the clear's two hooks followed by "loaded".
TEST_P (FailedBuild, ClearsAndShowsTheErrorAlone)
{
    interface.reportWarning ("an earlier warning");
    load (GetParam().xml);

    EXPECT_TRUE (interface.hasOnlyMessage (1, GetParam().message)) << interface.messageTexts().joinIntoString ("|");
    EXPECT_EQ (interface.getNumChildComponents(), 0);
    EXPECT_TRUE (interface.components.isEmpty());
    EXPECT_EQ (interface.root, nullptr);

    // The hooks of the clear, then the load's own.
    EXPECT_EQ (sink.events.joinIntoString (" "), "aboutToClear cleared loaded");
}

// Text directly inside gui counts as an element with an empty name, so the message ends right
// after the colon.
INSTANTIATE_TEST_SUITE_P (Errors, FailedBuild, ::testing::Values (
    BuildError { "UnknownElement", "<gui><foo/></gui>", "Failed to find factory or template: foo" },
    BuildError { "UnknownNestedElement", "<gui><column><text/><bar/></column></gui>", "Failed to find factory or template: bar" },
    BuildError { "TextInsideGui", "<gui>hello</gui>", "Failed to find factory or template: " }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (InterfaceLoading, FactoryWithoutComponentIsAnError)
{
    interface.registerFactory ("nothing", [] (const vf::gui::FactoryParams&) -> juce::Component* { return nullptr; });
    load ("<gui><nothing/></gui>");
    EXPECT_TRUE (interface.hasOnlyMessage (1, "Component factory returned an invalid component"));
}

struct EventsCase
{
    const char* xml;
    bool sinkSet;
    bool fails;
};

class EventsWithoutSink : public ::testing::TestWithParam<EventsCase>
{
};

// The error comes from the events attribute itself, whatever the element does with events. 'true',
// 'yes' and '1' count as on; 'false' and an unresolved placeholder do not.
TEST_P (EventsWithoutSink, FailEvenForElementsThatIgnoreEvents)
{
    RecordingSink sink;
    InspectableInterface interface;
    GuiTest::registerTestFactories (interface);

    if (GetParam().sinkSet)
        interface.eventSink = &sink;

    interface.loadFromMemory (GetParam().xml);

    if (GetParam().fails)
        EXPECT_TRUE (interface.hasOnlyMessage (1, "Component factory has events, but no event sink is set"));
    else
        EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
}

INSTANTIATE_TEST_SUITE_P (Cases, EventsWithoutSink, ::testing::Values (
    EventsCase { "<gui><text events='true'/></gui>", false, true },
    EventsCase { "<gui><check events='yes'/></gui>", false, true },
    EventsCase { "<gui><column><fader events='1'/></column></gui>", false, true },
    EventsCase { "<gui><text events='{{ x }}'/></gui>", false, false },
    EventsCase { "<gui><text events='false'/></gui>", false, false },
    EventsCase { "<gui><check events='true'/></gui>", true, false }));

TEST_F (InterfaceLoading, EventsReachTheSink)
{
    // The events are cleared after the load so that only the two interactions below are recorded.
    load ("<gui><check id='c' events='true'/><fader id='f' events='true'/></gui>");
    sink.events.clear();

    // A synchronous notification delivers the event before the next line runs, so the sink can be
    // checked at once.
    dynamic_cast<juce::Button*> (interface.findComponentById (&interface, "c"))->setToggleState (true, juce::sendNotificationSync);
    dynamic_cast<juce::Slider*> (interface.findComponentById (&interface, "f"))->setValue (0.5, juce::sendNotificationSync);

    EXPECT_EQ (sink.events.joinIntoString ("|"), "click c|slider f");
}

// Warnings have type 0, while errors are checked with type 1. The build goes on after each
// warning, so both components exist.
TEST_F (InterfaceLoading, WarningsAreListedInOrderAndTheBuildGoesOn)
{
    load ("<gui><text param='x'/><check param='y'/></gui>");

    ASSERT_EQ (interface.messages.size(), 2);
    EXPECT_EQ (interface.messages[0].type, 0);
    EXPECT_EQ (interface.messages[0].text, "Can't add attachment without a value tree state!");
    EXPECT_EQ (interface.messages[1].text, "Can't add attachment without a value tree state!");
    EXPECT_EQ (interface.getNumChildComponents(), 2);
}

//==============================================================================
TEST_F (InterfaceLoading, ClearKeepsWhatTheOwnerSet)
{
    interface.setVariable ("greeting", "hi");
    load ("<gui><colors><color id='accent'>#FF123456</color></colors>"
          "<template id='line'><text>x</text></template><line/></gui>");
    sink.events.clear();

    // Clearing drops the built components, the root, the named colours and the templates, but
    // keeps the variables and the registered factories.
    interface.clear();

    EXPECT_EQ (sink.events.joinIntoString (" "), "aboutToClear cleared");
    EXPECT_EQ (interface.getNumChildComponents(), 0);
    EXPECT_EQ (interface.root, nullptr);
    EXPECT_EQ (interface.getColour ("accent"), juce::Colour());
    EXPECT_EQ (interface.templates.size(), 0);

    // Variables and factories serve the next load.
    load ("<gui><text>{{ greeting }}</text></gui>");
    ASSERT_EQ (interface.getNumChildComponents(), 1);
    EXPECT_EQ (dynamic_cast<juce::Label*> (interface.getChildComponent (0))->getText(), "hi");
}

// Without a clear, the second load adds its two panels next to the first one, giving 3 children.
// root now describes only the second document.
TEST_F (InterfaceLoading, SecondLoadWithoutClearKeepsTheFirstComponents)
{
    load ("<gui><panel width='5' height='5'/></gui>");
    load ("<gui><panel width='5' height='5'/><panel width='5' height='5'/></gui>");

    EXPECT_EQ (interface.getNumChildComponents(), 3);
    EXPECT_EQ (interface.root->children.size(), 2);
}

// Registering an existing name replaces its factory; after unregisterFactory, the name is unknown.
TEST_F (InterfaceLoading, RegisteringANameAgainReplacesItsFactory)
{
    interface.registerFactory ("text", [] (const vf::gui::FactoryParams&) -> juce::Component* { return new juce::TextButton ("replaced"); });
    load ("<gui><text/></gui>");
    EXPECT_NE (dynamic_cast<juce::TextButton*> (interface.getChildComponent (0)), nullptr);

    interface.clear();
    interface.unregisterFactory ("text");
    load ("<gui><text/></gui>");
    EXPECT_TRUE (interface.hasOnlyMessage (1, "Failed to find factory or template: text"));
}

// swatch is used before its template and the colour 'late' appear, so the template and colors
// sections must be read before building starts.
TEST_F (InterfaceLoading, SectionsAreReadBeforeBuildingWhereverTheyStand)
{
    load ("<gui><swatch/><template id='swatch'><panel id='s' bgcolor='late' width='4' height='4'/></template>"
          "<colors><color id='late'>#FF00FF00</color></colors></gui>");

    ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    auto* box = interface.findComponentById (&interface, "s");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->findColour (vf::gui::Box::backgroundColourId), juce::Colour (0xFF00FF00));
}

// A colors element inside a column is looked up as an ordinary element and fails.
TEST_F (InterfaceLoading, SectionsElsewhereAreOrdinaryElements)
{
    load ("<gui><column><colors/></column></gui>");
    EXPECT_TRUE (interface.hasOnlyMessage (1, "Failed to find factory or template: colors"));
}

//==============================================================================
TEST_F (InterfaceLoading, FindComponentById)
{
    // The children are built in order: twice (0), twice (1), the column (2) and the inner panel
    // (3).
    load ("<gui>"
          "  <panel id='twice' width='1' height='1'/>"
          "  <panel id='twice' width='2' height='2'/>"
          "  <column id='nested'><panel id='nested' width='3' height='3'/></column>"
          "</gui>");

    // The element registered last: the second sibling; the outer element, whose build ends last.
    EXPECT_EQ (interface.findComponentById (&interface, "twice"), interface.getChildComponent (1));
    EXPECT_EQ (interface.findComponentById (&interface, "nested"), interface.getChildComponent (2));
    EXPECT_EQ (interface.findComponentById (&interface, "nobody"), nullptr);

    // From another root: the children by component ID.
    juce::Component holder;
    juce::Component child;
    child.setComponentID ("inner");
    holder.addChildComponent (child);
    EXPECT_EQ (interface.findComponentById (&holder, "inner"), &child);
}

// Each level multiplies by ten, so e expands to 10 d, 100 c, 1000 b, 10000 a and 100000 panels,
// well past the limit.
TEST_F (InterfaceLoading, BuildStopsWhenTooManyComponentsWouldBeMade)
{
    // Ten uses of ten uses of ten ... grows without bound unless the build is limited.
    load ("<gui>"
          "<template id='a'><column><panel/><panel/><panel/><panel/><panel/><panel/><panel/><panel/><panel/><panel/></column></template>"
          "<template id='b'><column><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/></column></template>"
          "<template id='c'><column><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/></column></template>"
          "<template id='d'><column><c/><c/><c/><c/><c/><c/><c/><c/><c/><c/></column></template>"
          "<template id='e'><column><d/><d/><d/><d/><d/><d/><d/><d/><d/><d/></column></template>"
          "<e/></gui>");

    EXPECT_TRUE (interface.hasOnlyMessage (1, "Template builds more than 10000 components"));
    // Hitting the limit fails the whole build, so no component is kept.
    EXPECT_EQ (interface.getNumChildComponents(), 0);
}

TEST_F (InterfaceLoading, BuildStopsAtTheNestingLimit)
{
    // Builds depth nested columns inside the gui element.
    auto nested = [] (int depth)
    {
        juce::String xml ("<gui>");

        for (int i = 0; i < depth; ++i)
            xml << "<column>";

        for (int i = 0; i < depth; ++i)
            xml << "</column>";

        return xml + "</gui>";
    };

    // Exactly maxBuildDepth nested columns build without a message. Since every component is a
    // direct child, the child count equals that depth, and one level more is rejected.
    load (nested (vf::gui::Interface::maxBuildDepth).toRawUTF8());
    EXPECT_TRUE (interface.messages.isEmpty());
    EXPECT_EQ (interface.getNumChildComponents(), vf::gui::Interface::maxBuildDepth);

    interface.clear();
    load (nested (vf::gui::Interface::maxBuildDepth + 1).toRawUTF8());
    EXPECT_TRUE (interface.hasOnlyMessage (1, "Template is nested more than 128 levels deep"));
}
} // namespace
