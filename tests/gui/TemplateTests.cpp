// Reusable templates: instances, their arguments, and the errors of bad templates.
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

using GuiTest::InspectableInterface;

namespace
{
class Templates : public ::testing::Test
{
protected:
    // Each test gets an interface with the test factories registered and no template yet loaded.
    Templates() { GuiTest::registerTestFactories (interface); }

    void load (const juce::String& xml) { interface.loadFromMemory (xml.toRawUTF8()); }

    juce::String textOf (const juce::String& id)
    {
        auto* label = dynamic_cast<juce::Label*> (interface.findComponentById (&interface, id));
        // A missing or non-label component yields a placeholder naming the id, so a failed
        // comparison shows which id was absent.
        return label != nullptr ? label->getText() : juce::String ("<no label " + id + ">");
    }

    InspectableInterface interface;
};

// A row holding one text, with three placeholders: the row id, the text id and the text itself.
const juce::String rowTemplate ("<template id='line'><row id='{{ id }}'><text id='{{ textid }}'>{{ text }}</text></row></template>");

TEST_F (Templates, UsingElementsAttributesAreTheArguments)
{
    load ("<gui>" + rowTemplate + "<line id='first' textid='first-text' text='Hello' width='999'/></gui>");

    ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    auto* row = interface.findComponentById (&interface, "first");
    ASSERT_NE (dynamic_cast<vf::gui::Box*> (row), nullptr);
    EXPECT_EQ (textOf ("first-text"), "Hello");

    // The using element's own attributes do nothing unless the template reads them.
    EXPECT_NE (row->getWidth(), 999);
    // The interface's tree holds only the row and its one text. Neither the template nor the using
    // element adds a node.
    ASSERT_EQ (interface.root->children.size(), 1);
    EXPECT_EQ (interface.root->children[0]->component, row);
    EXPECT_EQ (interface.root->children[0]->children.size(), 1);
}

struct ArgumentCase
{
    const char* use;
    // use is the using element's XML, and shown is the text the label must end up with.
    const char* interfaceVariable;   ///< value of "text" set on the interface, or null
    const char* shown;
};

class TemplateArguments : public Templates,
                          public ::testing::WithParamInterface<ArgumentCase>
{
};

TEST_P (TemplateArguments, FallBackToInterfaceVariables)
{
    if (GetParam().interfaceVariable != nullptr)
        interface.setVariable ("text", GetParam().interfaceVariable);

    load ("<gui>" + rowTemplate + GetParam().use + "</gui>");

    ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    // Components are direct children of the interface in build order: the row is index 0 and its
    // label is index 1.
    auto* label = dynamic_cast<juce::Label*> (interface.getChildComponent (1));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (Cases, TemplateArguments, ::testing::Values (
    ArgumentCase { "<line text='Hello'/>", "fallback", "Hello" },     // an argument wins over a variable
    ArgumentCase { "<line/>", "fallback", "fallback" },               // a missing argument falls back
    ArgumentCase { "<line text=''/>", "fallback", "fallback" },       // and so does an empty one
    ArgumentCase { "<line/>", nullptr, "" },                          // nothing at all: empty text
    ArgumentCase { "<line text='{{ version }}'/>", nullptr, "{{ version }}" },   // arguments arrive as written
    ArgumentCase { "<line text='{{version}}'/>", nullptr, "{{version}}" },
    ArgumentCase { "<line version='9.9'/>", nullptr, "" }));          // only names the template reads matter

TEST_F (Templates, InnerTemplateSeesOnlyItsOwnArguments)
{
    // The inner use passes no label argument, so its placeholder falls back to the interface
    // variable instead of the outer template's argument.
    interface.setVariable ("label", "from the interface");
    load ("<gui>"
          "<template id='inner'><text id='in'>{{ label }}</text></template>"
          "<template id='outer'><column><text id='out'>{{ label }}</text><inner/></column></template>"
          "<outer label='outer argument'/></gui>");

    ASSERT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    EXPECT_EQ (textOf ("out"), "outer argument");
    EXPECT_EQ (textOf ("in"), "from the interface");
}

TEST_F (Templates, EachUseBuildsFreshComponents)
{
    load ("<gui>" + rowTemplate + "<column><line id='a' textid='a-text' text='1'/><line id='b' textid='b-text' text='2'/></column></gui>");

    // Five components: the column, two rows and two labels, each use building its own row and
    // label.
    EXPECT_EQ (interface.getNumChildComponents(), 5);
    EXPECT_EQ (textOf ("a-text"), "1");
    EXPECT_EQ (textOf ("b-text"), "2");
}

TEST_F (Templates, LaterTemplateOfTheSameIdReplacesTheEarlier)
{
    load ("<gui><template id='t'><text id='x'>first</text></template>"
          "<template id='t'><text id='x'>second</text></template><t/></gui>");
    EXPECT_EQ (textOf ("x"), "second");
}

TEST_F (Templates, FactoryWinsOverATemplateOfTheSameName)
{
    // A template named after a registered factory is ignored. The text element builds a label, and
    // the template's panel never appears.
    load ("<gui><template id='text'><panel id='p'/></template><text id='t'>label</text></gui>");
    EXPECT_EQ (textOf ("t"), "label");
    EXPECT_EQ (interface.findComponentById (&interface, "p"), nullptr);
}

//==============================================================================
struct TemplateError
{
    const char* name;
    const char* xml;
    const char* message;
};

class BadTemplate : public Templates,
                    public ::testing::WithParamInterface<TemplateError>
{
};

TEST_P (BadTemplate, StopsTheBuild)
{
    load (GetParam().xml);
    EXPECT_TRUE (interface.hasOnlyMessage (1, GetParam().message)) << interface.messageTexts().joinIntoString ("|");
    // A template error leaves no components at all, not a partly built interface.
    EXPECT_EQ (interface.getNumChildComponents(), 0);
}

INSTANTIATE_TEST_SUITE_P (Errors, BadTemplate, ::testing::Values (
    TemplateError { "Empty", "<gui><template id='t'/><t/></gui>",
                    "Trying to instantiate a component from an empty template" },
    TemplateError { "TwoElements", "<gui><template id='t'><panel/><panel/></template><t/></gui>",
                    "Trying to instantiate more than 1 component from a template is currently unsupported, use a container as the template root instead" },
    TemplateError { "ElementAndText", "<gui><template id='t'><panel/>words</template><t/></gui>",
                    "Trying to instantiate more than 1 component from a template is currently unsupported, use a container as the template root instead" },
    TemplateError { "OnlyText", "<gui><template id='t'>words</template><t/></gui>",
                    "Failed to find factory or template: " },
    TemplateError { "UsesItself", "<gui><template id='row2'><column><row2/></column></template><row2/></gui>",
                    "Template uses itself: row2" },
    TemplateError { "UsesItselfAsRoot", "<gui><template id='loop'><loop/></template><loop/></gui>",
                    "Template uses itself: loop" },
    TemplateError { "UsesItselfThroughAnother", "<gui><template id='a'><column><b/></column></template>"
                                                "<template id='b'><column><a/></column></template><a/></gui>",
                    "Template uses itself: a" },
    TemplateError { "UnnamedTemplateOfText", "<gui><template>text</template>stray text</gui>",
                    "Template uses itself: (template without id)" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (Templates, UnnamedTemplateServesTextInsideGui)
{
    // Text directly inside gui is built like an element with an empty name.
    load ("<gui><template><panel id='from-text' width='3' height='3'/></template>stray text</gui>");
    // The stray text uses the template without an id, which builds its panel.
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    EXPECT_NE (interface.findComponentById (&interface, "from-text"), nullptr);
}

TEST_F (Templates, SelfUseThatIsNeverBuiltIsNoError)
{
    // A factory that declines children never builds the inner use.
    struct Declining : public GuiTest::PanelFactory
    {
        Declining() : PanelFactory (0) {}
        // Refusing every child means the inner use of t is never built, so the self-use is never
        // reached.
        bool acceptsChild (const vf::gui::FactoryParams&, vf::gui::LayoutComp::Ptr) override { return false; }
    };

    interface.registerFactory ("closed", new Declining());
    load ("<gui><template id='t'><closed><t/></closed></template><t/></gui>");
    EXPECT_TRUE (interface.messages.isEmpty()) << interface.messageTexts().joinIntoString ("|");
    // Only the closed panel is built.
    EXPECT_EQ (interface.getNumChildComponents(), 1);
}
} // namespace
