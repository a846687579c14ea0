// The factory base: layout attributes into node flags, margins and size; font attributes.
#include "tests/support/GuiTestSupport.h"

#include "gui/TypefaceList.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace contain = vf::gui::layout::contain;
namespace behave = vf::gui::layout::behave;
using vf::gui::FactoryParams;
using vf::gui::LayoutComp;

namespace
{
/** A factory with the base's behaviour over a component that create() sized 100 by 24. */
struct SizedFactory : public vf::gui::Factory
{
    // Every node built from this factory starts from a component already sized 100 by 24, so the
    // size cases can tell a missing width or height, which falls back to these, from a given one.
    juce::Component* create (const FactoryParams&) override
    {
        auto* component = new juce::Component();
        component->setSize (100, 24);
        return component;
    }
};

/** The node the base's applyLayout makes for an element given as XML. */
struct LaidOut
{
    // Parses the XML, wraps it in parameters, creates the component, gives it a layout node and
    // lets the factory's applyLayout fill that node's margins, size and flags.
    explicit LaidOut (const char* xml, vf::gui::Factory& factory)
        : element (juce::parseXML (xml)),
          params (*element)
    {
        // Answers only the name "ten", with "10", and gives an empty reference for anything else,
        // which the getters treat as an absent attribute: "{{ missing }}" as a width falls back to
        // the component's 100.
        params.resolver = [] (juce::StringRef name) -> juce::StringRef
        {
            return juce::String (name) == "ten" ? juce::StringRef ("10") : juce::StringRef();
        };

        component.reset (factory.create (params));
        node = new LayoutComp (component.get());
        factory.applyLayout (params, node);
    }

    // Declared before params, which is built from *element, so it is destroyed after it; node is
    // declared last so it is released before the component it was given.
    std::unique_ptr<juce::XmlElement> element;
    FactoryParams params;
    std::unique_ptr<juce::Component> component;
    LayoutComp::Ptr node;
};

struct Margins
{
    // In the order left, top, right, bottom, matching indices 0 to 3 of the node's margins.
    int left, top, right, bottom;
};

struct MarginCase
{
    const char* xml;
    Margins expected;
};

class MarginAttributes : public ::testing::TestWithParam<MarginCase>
{
};

TEST_P (MarginAttributes, FillTheNodesFourMargins)
{
    SizedFactory factory;
    const LaidOut laidOut (GetParam().xml, factory);
    const auto& m = laidOut.node->margins;
    const auto& e = GetParam().expected;

    EXPECT_EQ (m[0], e.left);
    EXPECT_EQ (m[1], e.top);
    EXPECT_EQ (m[2], e.right);
    EXPECT_EQ (m[3], e.bottom);
}

// margin is split on each single whitespace character and is used only with one token (all four
// sides), two (horizontal, vertical) or four. Any other count drops margin and falls back to left,
// top, right and bottom, which a valid margin otherwise overrides. Tokens that are empty or not
// numbers read as 0. The 70000 case keeps the low 16 bits: 70000 - 65536 = 4464.
INSTANTIATE_TEST_SUITE_P (Cases, MarginAttributes, ::testing::Values (
    MarginCase { "<e/>", { 0, 0, 0, 0 } },
    MarginCase { "<e margin='6'/>", { 6, 6, 6, 6 } },
    MarginCase { "<e margin='10 5'/>", { 10, 5, 10, 5 } },            // horizontal, then vertical
    MarginCase { "<e margin='1 2 3 4'/>", { 1, 2, 3, 4 } },           // left, top, right, bottom
    MarginCase { "<e margin='1 2 3' left='9'/>", { 9, 0, 0, 0 } },    // three numbers change nothing
    MarginCase { "<e margin='1 2 3 4 5' top='8'/>", { 0, 8, 0, 0 } },
    MarginCase { "<e margin='4  4'/>", { 0, 0, 0, 0 } },              // two spaces: three tokens
    MarginCase { "<e margin='7 '/>", { 7, 0, 7, 0 } },                // trailing space: an empty second token
    MarginCase { "<e margin='2&#9;3'/>", { 2, 3, 2, 3 } },            // tabs separate too
    MarginCase { "<e margin='5' left='1' bottom='2'/>", { 5, 5, 5, 5 } },   // margin wins
    MarginCase { "<e left='1' top='-3' right='{{ ten }}' bottom='x'/>", { 1, -3, 10, 0 } },
    MarginCase { "<e left='70000'/>", { 4464, 0, 0, 0 } }));          // the low 16 bits

struct SizeCase
{
    const char* xml;
    int width, height;
};

class SizeAttributes : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (SizeAttributes, DefaultToTheComponentsSize)
{
    SizedFactory factory;
    const LaidOut laidOut (GetParam().xml, factory);
    EXPECT_EQ (laidOut.node->width, GetParam().width);
    EXPECT_EQ (laidOut.node->height, GetParam().height);
}

// An absent, empty or unresolved width or height keeps the component's own size; a negative number
// is taken as it stands.
INSTANTIATE_TEST_SUITE_P (Cases, SizeAttributes, ::testing::Values (
    SizeCase { "<e/>", 100, 24 },
    SizeCase { "<e width='30'/>", 30, 24 },
    SizeCase { "<e width='' height='7'/>", 100, 7 },
    SizeCase { "<e width='{{ missing }}' height='{{ ten }}'/>", 100, 10 },
    SizeCase { "<e width='-1'/>", -1, 24 }));

// A plain component from SimpleFactory is 0 by 0, and that size passes into the node unchanged.
TEST (FactoryLayout, UnsizedComponentLeavesTheSizeToTheEngine)
{
    vf::gui::SimpleFactory factory ([] (const FactoryParams&) { return new juce::Component(); });
    const LaidOut laidOut ("<e/>", factory);
    EXPECT_EQ (laidOut.node->width, 0);
    EXPECT_EQ (laidOut.node->height, 0);
}

//==============================================================================
struct FlagCase
{
    const char* xml;
    std::uint32_t contain;
    std::uint32_t behave;
};

class FlagWords : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P (FlagWords, OrTheirFlags)
{
    SizedFactory factory;
    const LaidOut laidOut (GetParam().xml, factory);
    EXPECT_EQ (laidOut.node->contain, GetParam().contain);
    EXPECT_EQ (laidOut.node->behave, GetParam().behave);
}

// An absent or empty contain gives contain::layout, yet the word layout itself sets no flag. flex
// and row give the same flag, start and end together equal justify, and row with column gives
// column in either order. Words match case-sensitively, unknown ones such as grid, nowrap or
// middle are ignored, and doubled spaces, unlike in margin, do no harm. A behave attribute
// replaces the left-top default whole, so center or only unknown words leave 0.
INSTANTIATE_TEST_SUITE_P (Cases, FlagWords, ::testing::Values (
    // The defaults: "layout" and "left top".
    FlagCase { "<e/>", contain::layout, behave::left | behave::top },
    FlagCase { "<e contain='' behave=''/>", contain::layout, behave::left | behave::top },
    // Each contain word.
    FlagCase { "<e contain='layout'/>", 0, behave::left | behave::top },
    FlagCase { "<e contain='flex'/>", contain::row, behave::left | behave::top },
    FlagCase { "<e contain='row'/>", contain::row, behave::left | behave::top },
    FlagCase { "<e contain='column'/>", contain::column, behave::left | behave::top },
    FlagCase { "<e contain='row wrap'/>", contain::row | contain::wrap, behave::left | behave::top },
    FlagCase { "<e contain='nowrap middle'/>", 0, behave::left | behave::top },
    FlagCase { "<e contain='start'/>", contain::start, behave::left | behave::top },
    FlagCase { "<e contain='end'/>", contain::end, behave::left | behave::top },
    FlagCase { "<e contain='justify'/>", contain::justify, behave::left | behave::top },
    FlagCase { "<e contain='start end'/>", contain::justify, behave::left | behave::top },
    FlagCase { "<e contain='row column'/>", contain::column, behave::left | behave::top },
    FlagCase { "<e contain='column row'/>", contain::column, behave::left | behave::top },
    FlagCase { "<e contain='Row'/>", 0, behave::left | behave::top },            // letter case matters
    FlagCase { "<e contain='row  wrap'/>", contain::row | contain::wrap, behave::left | behave::top },
    FlagCase { "<e contain='grid'/>", 0, behave::left | behave::top },
    // Each behave word; the attribute replaces the default whole.
    FlagCase { "<e behave='right'/>", 0, behave::right },
    FlagCase { "<e behave='bottom'/>", 0, behave::bottom },
    FlagCase { "<e behave='hfill'/>", 0, behave::hfill },
    FlagCase { "<e behave='vfill'/>", 0, behave::vfill },
    FlagCase { "<e behave='fill'/>", 0, behave::fill },
    FlagCase { "<e behave='fill top'/>", 0, behave::fill },
    FlagCase { "<e behave='break left'/>", 0, behave::lineBreak | behave::left },
    FlagCase { "<e behave='center'/>", 0, 0 },
    FlagCase { "<e behave='hcenter vcenter'/>", 0, 0 },
    FlagCase { "<e behave='Left middle'/>", 0, 0 }));

// The factory's hooks enter the flags. getLayoutModel is ORed with the contain words, which come
// from defaultContain when the attribute is absent, and defaultBehaveFlags is ORed with the
// defaultBehave words. Here "<e/>" gives column|start, and contain='end' swaps start for end while
// column stays.
TEST (FactoryLayout, FactoryDefaultsStartTheFlags)
{
    struct ColumnFactory : public SizedFactory
    {
        int getLayoutModel (const FactoryParams&, LayoutComp::Ptr) override { return (int) contain::column; }
        int defaultBehaveFlags() override { return (int) behave::lineBreak; }
        const char* defaultContain() override { return "start"; }
        const char* defaultBehave() override { return "right"; }
    };

    ColumnFactory factory;
    EXPECT_EQ (LaidOut ("<e/>", factory).node->contain, contain::column | contain::start);
    EXPECT_EQ (LaidOut ("<e/>", factory).node->behave, behave::lineBreak | behave::right);
    EXPECT_EQ (LaidOut ("<e contain='end'/>", factory).node->contain, contain::column | contain::end);
}

//==============================================================================
class FactoryFonts : public ::testing::Test
{
protected:
    // Each test gets a fresh typeface list: the singleton is deleted and, through getInstance,
    // made again holding just the two embedded faces, and the destructor deletes it so no later
    // test sees them. Registering the factory ties it to this interface, whose defaults and
    // messages the tests read.
    FactoryFonts()
    {
        delete vf::gui::TypefaceList::getInstance();
        vf::gui::TypefaceList::getInstance()->addFromMemory ("Roboto", BinaryData::RobotoRegular_ttf, (size_t) BinaryData::RobotoRegular_ttfSize);
        vf::gui::TypefaceList::getInstance()->addFromMemory ("Roboto Bold", BinaryData::RobotoBold_ttf, (size_t) BinaryData::RobotoBold_ttfSize);
        interface.registerFactory ("sized", factory);
    }

    ~FactoryFonts() override { delete vf::gui::TypefaceList::getInstance(); }

    // The element and parameters are local and have no resolver, so attribute values are read
    // literally.
    juce::Font fontOf (const char* xml)
    {
        auto element = juce::parseXML (xml);
        FactoryParams params (*element);
        return factory->createFont (params);
    }

    GuiTest::InspectableInterface interface;
    vf::gui::Factory::Ptr factory { new SizedFactory() };
};

// Without interface defaults the font is 14 high with the framework's default typeface. Once
// defaults are set, both come from the interface, with the face looked up in the typeface list by
// name, and nothing is warned.
TEST_F (FactoryFonts, AbsentAttributesGiveTheInterfaceDefaults)
{
    const auto plain = fontOf ("<e/>");
    EXPECT_EQ (plain.getHeight(), 14.0f);
    EXPECT_EQ (plain.getTypefaceName(), juce::Font().getTypefaceName());

    interface.setDefaultTypeface ("Roboto");
    interface.setDefaultFontSize (15.0f);
    const auto withDefaults = fontOf ("<e/>");
    EXPECT_EQ (withDefaults.getHeight(), 15.0f);
    EXPECT_EQ (withDefaults.getTypefacePtr(), vf::gui::TypefaceList::getInstance()->find ("Roboto"));
    EXPECT_TRUE (interface.messages.isEmpty());
}

TEST_F (FactoryFonts, AttributesSetTypefaceStyleSizeScaleAndKerning)
{
    const auto font = fontOf ("<e font='Roboto' fontsize='30' hscale='0.5' kerning='0.1'/>");

    EXPECT_EQ (font.getTypefacePtr(), vf::gui::TypefaceList::getInstance()->find ("Roboto"));
    EXPECT_EQ (font.getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.5f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);

    // Style words set the framework's flags; unknown words are ignored.
    const auto styled = fontOf ("<e font='Roboto' fontstyle='italic underlined shiny'/>");
    EXPECT_TRUE (styled.isItalic());
    EXPECT_TRUE (styled.isUnderlined());
    EXPECT_FALSE (styled.isBold());
}

// An unknown name is warned about on every call, so two calls give two messages of type 0. The
// font keeps the framework's default face rather than the interface's Roboto default, while size
// and style still apply.
TEST_F (FactoryFonts, UnknownFontIsWarnedAboutEachTimeWithoutFallBack)
{
    interface.setDefaultTypeface ("Roboto");

    const auto font = fontOf ("<e font='Helvetica Neue' fontsize='20' fontstyle='bold'/>");
    fontOf ("<e font='Helvetica Neue'/>");

    ASSERT_EQ (interface.messages.size(), 2);
    EXPECT_EQ (interface.messages[0].type, 0);
    EXPECT_EQ (interface.messages[0].text, "Unable to find font with name: Helvetica Neue");
    EXPECT_EQ (font.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ (font.getHeight(), 20.0f);
    EXPECT_TRUE (font.isBold());
}

struct OddFontCase
{
    const char* xml;
    float height, scale, kerning;
};

class OddFontValues : public FactoryFonts,
                      public ::testing::WithParamInterface<OddFontCase>
{
};

TEST_P (OddFontValues, AreKeptWithinBounds)
{
    const auto font = fontOf (GetParam().xml);
    EXPECT_FLOAT_EQ (font.getHeight(), GetParam().height);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), GetParam().scale);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), GetParam().kerning);
}

// Not-a-number or infinite values fall back to the defaults 14, 1 and 0, even -inf for the scale.
// Finite values are clamped: height to 0.1 through 10000, scale to 0.01 through 100 and kerning
// down to -100. So 1e9 gives 10000 and 100, and 0 gives 0.1 and 0.01.
INSTANTIATE_TEST_SUITE_P (Cases, OddFontValues, ::testing::Values (
    OddFontCase { "<e fontsize='nan' hscale='nan' kerning='nan'/>", 14.0f, 1.0f, 0.0f },
    OddFontCase { "<e fontsize='inf' hscale='-inf' kerning='inf'/>", 14.0f, 1.0f, 0.0f },
    OddFontCase { "<e fontsize='1e9' hscale='1e9' kerning='-1e9'/>", 10000.0f, 100.0f, -100.0f },
    OddFontCase { "<e fontsize='0' hscale='0' kerning='0'/>", 0.1f, 0.01f, 0.0f }));
} // namespace
