// The attribute getters of the factory parameters: substitution and the typed rules.
#include "gui/FactoryParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using vf::gui::FactoryParams;

namespace
{
/** An element with one attribute "a" of the given value (none when null), read through
    parameters whose resolver knows a few names. */
class Reading
{
public:
    // Sets attribute "a" only when value is non-null, so null tests the absent case and "" the
    // present-but-empty one. The resolver, when installed, records every name it is asked for in
    // asked and returns an empty reference for names not in variables. It captures this, so a
    // Reading must stay where it was built.
    explicit Reading (const char* value, bool withResolver = true)
        : element ("e")
    {
        if (value != nullptr)
            element.setAttribute ("a", juce::String::fromUTF8 (value));

        params = std::make_unique<FactoryParams> (element);

        if (withResolver)
            params->resolver = [this] (juce::StringRef name) -> juce::StringRef
            {
                asked.add (name);
                const auto found = variables.find (juce::String (name));
                return found != variables.end() ? juce::StringRef (found->second) : juce::StringRef();
            };
    }

    // Declared before params, which is built from it, so the element outlives the parameters that
    // read it.
    juce::XmlElement element;
    std::unique_ptr<FactoryParams> params;
    juce::StringArray asked;
    std::map<juce::String, juce::String> variables { { "version", "1.2.0" }, { "seven", "7" }, { "yes", "yes" } };
};

//==============================================================================
struct StringCase
{
    const char* value;       ///< attribute value, or null for none
    const char* expected;
    const char* askedFor;    ///< the name the resolver was asked for, or null when not asked
};

class GetString : public ::testing::TestWithParam<StringCase>
{
};

TEST_P (GetString, SubstitutesOnlyWholeValues)
{
    Reading reading (GetParam().value);
    EXPECT_EQ (juce::String (reading.params->getString ("a", "default")), GetParam().expected);

    if (GetParam().askedFor == nullptr)
        EXPECT_TRUE (reading.asked.isEmpty()) << reading.asked.joinIntoString ("|");
    else
        EXPECT_EQ (reading.asked.joinIntoString ("|"), GetParam().askedFor);
}

// Substitution happens only when the value starts with "{{". The name is what lies between the
// first two and the last two characters, trimmed, whatever those last two are, and an unknown name
// yields "". So "{{ version }} beta" asks for "version }} be", and "{{" asks for an empty name.
INSTANTIATE_TEST_SUITE_P (Cases, GetString, ::testing::Values (
    StringCase { nullptr, "default", nullptr },
    StringCase { "", "", nullptr },                             // present but empty: not the default
    StringCase { "plain", "plain", nullptr },
    StringCase { "{{ version }}", "1.2.0", "version" },
    StringCase { "{{version}}", "1.2.0", "version" },
    StringCase { "{{   version   }}", "1.2.0", "version" },
    StringCase { " {{ version }}", " {{ version }}", nullptr },  // text before the braces: literal
    StringCase { "v{{ version }}", "v{{ version }}", nullptr },
    StringCase { "{{ version }} beta", "", "version }} be" },   // the last two characters go, whatever they are
    StringCase { "{{ missing }}", "", "missing" },
    StringCase { "{{}}", "", "" },
    StringCase { "{{", "", "" },
    StringCase { "{", "{", nullptr }));

TEST (FactoryParams, WithoutResolverValuesAreLiteral)
{
    Reading reading ("{{ version }}", false);
    EXPECT_EQ (juce::String (reading.params->getString ("a", "")), "{{ version }}");
}

TEST (FactoryParams, DefaultIsSubstitutedToo)
{
    Reading reading (nullptr);
    EXPECT_EQ (juce::String (reading.params->getString ("a", "{{ version }}")), "1.2.0");
}

TEST (FactoryParams, AnswerIsNotSubstitutedAgain)
{
    Reading reading ("{{ nested }}");
    reading.variables["nested"] = "{{ version }}";
    EXPECT_EQ (juce::String (reading.params->getString ("a", "")), "{{ version }}");
}

TEST (FactoryParams, AttributeNamesMatchExactly)
{
    juce::XmlElement element ("e");
    element.setAttribute ("Width", "5");
    const FactoryParams params (element);

    EXPECT_FALSE (params.hasAttribute ("width"));
    EXPECT_TRUE (params.hasAttribute ("Width"));
    EXPECT_EQ (params.getInt ("width", 3), 3);
}

//==============================================================================
struct IntCase
{
    const char* value;
    int expected;   ///< with the default 7
};

class GetInt : public ::testing::TestWithParam<IntCase>
{
};

TEST_P (GetInt, ReadsTheLeadingDecimalInteger)
{
    Reading reading (GetParam().value);
    EXPECT_EQ (reading.params->getInt ("a", 7), GetParam().expected);
}

// Leading blanks and one sign are skipped, then digits are read up to the first other character,
// giving 0 when no digit follows. An empty value or empty answer gives the default. 4294967298 is
// 2^32 + 2, so 32-bit wrapping leaves 2.
INSTANTIATE_TEST_SUITE_P (Cases, GetInt, ::testing::Values (
    IntCase { nullptr, 7 },
    IntCase { "", 7 },
    IntCase { "{{ missing }}", 7 },   // an empty answer counts as absent
    IntCase { "{{ seven }}", 7 },
    IntCase { "42", 42 },
    IntCase { "  42", 42 },
    IntCase { "-3", -3 },
    IntCase { "+5", 5 },
    IntCase { "12px", 12 },
    IntCase { "3.9", 3 },
    IntCase { "px", 0 },
    IntCase { "  ", 0 },
    IntCase { "- 3", 0 },
    IntCase { "4294967298", 2 },      // wraps as 32-bit arithmetic
    IntCase { "-2147483648", -2147483647 - 1 }));

struct BoolCase
{
    const char* value;
    bool withDefaultFalse;
    bool withDefaultTrue;
};

class GetBool : public ::testing::TestWithParam<BoolCase>
{
};

TEST_P (GetBool, FirstNonBlankCharacterDecides)
{
    EXPECT_EQ (Reading (GetParam().value).params->getBool ("a", false), GetParam().withDefaultFalse);
    EXPECT_EQ (Reading (GetParam().value).params->getBool ("a", true), GetParam().withDefaultTrue);
}

// Only the first non-blank character is looked at: yes, True, 1 and y read true, while on, no and
// 0 read false. A value of only blanks is false even against a true default; an empty value or
// empty answer returns the default.
INSTANTIATE_TEST_SUITE_P (Cases, GetBool, ::testing::Values (
    BoolCase { nullptr, false, true },
    BoolCase { "", false, true },
    BoolCase { "yes", true, true },
    BoolCase { "True", true, true },
    BoolCase { "1", true, true },
    BoolCase { "  y", true, true },
    BoolCase { "{{ yes }}", true, true },
    BoolCase { "on", false, false },
    BoolCase { "no", false, false },
    BoolCase { "0", false, false },
    BoolCase { "   ", false, false },
    BoolCase { "{{ missing }}", false, true }));

struct FloatCase
{
    const char* value;
    double expected;   ///< with the default 2.5
};

class GetFloat : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P (GetFloat, FollowsTheFrameworksDoubleParsing)
{
    Reading reading (GetParam().value);
    EXPECT_DOUBLE_EQ (reading.params->getDouble ("a", 2.5), GetParam().expected);
    EXPECT_FLOAT_EQ (reading.params->getFloat ("a", 2.5f), (float) GetParam().expected);
}

// Parsing stops at the first character that can't continue a number, so "7 dB" is 7 and "abc" is
// 0. Only a missing, empty or unresolved value gives 2.5.
INSTANTIATE_TEST_SUITE_P (Cases, GetFloat, ::testing::Values (
    FloatCase { nullptr, 2.5 },
    FloatCase { "", 2.5 },
    FloatCase { "0.3", 0.3 },
    FloatCase { " -1.5e2", -150.0 },
    FloatCase { "7 dB", 7.0 },
    FloatCase { "abc", 0.0 },
    FloatCase { "{{ seven }}", 7.0 },
    FloatCase { "{{ missing }}", 2.5 }));

// No range is imposed here, so not-a-number and infinity reach the caller; createFont applies its
// own bounds to them.
TEST (FactoryParams, FloatsCanBeNotANumber)
{
    EXPECT_TRUE (std::isnan (Reading ("nan").params->getFloat ("a", 1.0f)));
    EXPECT_TRUE (std::isinf (Reading ("inf").params->getDouble ("a", 1.0)));
}

//==============================================================================
TEST (FactoryParams, TextIsTheFirstChildNodeWhenItIsText)
{
    // The text child is followed by an element and more text, but only a leading text node counts,
    // and it is substituted through the resolver borrowed from a Reading.
    auto withText = juce::parseXML ("<e>{{ version }}<b/>tail</e>");
    auto withElementFirst = juce::parseXML ("<e><b/>tail</e>");

    Reading reading (nullptr);
    FactoryParams first (*withText);
    first.resolver = reading.params->resolver;
    EXPECT_EQ (juce::String (first.getText()), "1.2.0");

    const FactoryParams second (*withElementFirst);
    EXPECT_TRUE (second.getText().isEmpty());
}

TEST (FactoryParams, ChildNodesCountText)
{
    auto element = juce::parseXML ("<e>one<b/>two</e>");
    const FactoryParams params (*element);

    // Text nodes count as children, so one, b and two make 3. Index 3 is past the end and gives
    // null, while -4 still lands on a text node.
    EXPECT_EQ (params.getNumChildElements(), 3);
    EXPECT_TRUE (params.getChildElement (-4)->isTextElement());
    EXPECT_TRUE (params.getChildElement (0)->isTextElement());
    EXPECT_EQ (params.getChildElement (1)->getTagName(), "b");
    EXPECT_EQ (params.getChildElement (3), nullptr);
}

TEST (FactoryParams, EventsAreReadAsWrittenByTheConstructor)
{
    // events is read once in the constructor, before any resolver can be set, so "{{ yes }}" is
    // not replaced and reads false, while "Y" reads true.
    for (auto [value, expected] : { std::pair { "true", true }, { "Y", true }, { "{{ yes }}", false }, { "", false } })
    {
        juce::XmlElement element ("e");
        element.setAttribute ("events", value);
        EXPECT_EQ (FactoryParams (element).events, expected) << value;
    }
}
} // namespace
