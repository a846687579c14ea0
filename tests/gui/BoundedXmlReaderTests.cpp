// Outside XML: decoding bytes, and what the framework's parser is and is not given.
#include "gui/BoundedXmlReader.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

using GuiTest::depthOf;
using vf::gui::BoundedXmlReader;

namespace
{
/** Built as std::string: appending to a juce::String copies it every time. */
juce::String repeated (const char* text, int times)
{
    // The cases below repeat text up to 400000 times, so the text grows in one std::string and
    // becomes a juce::String only once, at the end.
    std::string result;

    for (int i = 0; i < times; ++i)
        result += text;

    return juce::String (result);
}

//==============================================================================
struct DecodeCase
{
    // The instantiation's naming lambda uses this as the test's suffix, so each one must be unique
    // and a valid gtest name.
    const char* name;
    // The raw input is passed to decodeText with its size, so a zero byte inside the vector still
    // reaches the decoder.
    std::vector<juce::uint8> bytes;
    // Expected result, written as UTF-8 bytes and turned into a juce::String with fromUTF8 before
    // comparing.
    const char* expectedUtf8;
};

class Decoding : public ::testing::TestWithParam<DecodeCase>
{
};

// The second check holds apart from the expected text: whatever decodeText returns must re-encode
// as well-formed UTF-8, so malformed input can never leak through as malformed output.
TEST_P (Decoding, GivesValidText)
{
    const auto& bytes = GetParam().bytes;
    const auto text = BoundedXmlReader::decodeText (bytes.data(), bytes.size());
    EXPECT_EQ (text, juce::String::fromUTF8 (GetParam().expectedUtf8));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
}

// The cases cover plain and byte-order-marked input, stray, overlong, cut-off and out-of-range
// sequences, both UTF-16 byte orders and empty input, which gives empty text. A zero byte ends the
// text, so 'a', 0, 'b' decodes to "a".
INSTANTIATE_TEST_SUITE_P (Cases, Decoding, ::testing::Values (
    DecodeCase { "Ascii", { '<', 'a', '/', '>' }, "<a/>" },
    DecodeCase { "Utf8", { 'x', 0xC3, 0xA9, 'y' }, "x\xC3\xA9y" },
    DecodeCase { "Utf8ByteOrderMark", { 0xEF, 0xBB, 0xBF, 'a' }, "a" },
    DecodeCase { "StrayContinuation", { 'a', 0x80, 'b' }, "a\xEF\xBF\xBD" "b" },
    DecodeCase { "OverlongZero", { 'a', 0xC0, 0x80, 'b' }, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b" },
    DecodeCase { "CutShort", { 'a', 0xE2, 0x82 }, "a\xEF\xBF\xBD\xEF\xBF\xBD" },
    DecodeCase { "BeyondUnicode", { 0xF4, 0x90, 0x80, 0x80 }, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    DecodeCase { "Surrogate", { 0xED, 0xA0, 0x80 }, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    DecodeCase { "EndsAtZero", { 'a', 0, 'b' }, "a" },
    DecodeCase { "Utf16LittleEndian", { 0xFF, 0xFE, 'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE }, "a\xC3\xA9\xF0\x9F\x98\x80" },
    DecodeCase { "Utf16BigEndian", { 0xFE, 0xFF, 0, 'a', 0xD8, 0x00 }, "a\xEF\xBF\xBD" },
    DecodeCase { "Empty", {}, "" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
class AcceptedDocument : public ::testing::TestWithParam<const char*>
{
};

// Each document here passes check. parse must then agree with juce::parseXML: either both give an
// element or neither does. Given elements, the trees must be equivalent and the depth from check
// must equal the built tree's depth.
TEST_P (AcceptedDocument, ParsesAsTheFrameworkDoes)
{
    const auto text = juce::String::fromUTF8 (GetParam());
    // Starting at -1 makes the later depth comparison fail if check never writes the depth.
    int depth = -1;
    EXPECT_TRUE (BoundedXmlReader::check (text, &depth).isEmpty());

    juce::String error;
    const auto ours = BoundedXmlReader::parse (text, error);
    const auto theirs = juce::parseXML (text);

    // ASSERT stops here on disagreement, because the branches below only make sense when both
    // sides agree.
    ASSERT_EQ (ours == nullptr, theirs == nullptr);

    if (ours != nullptr)
    {
        EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false));
        EXPECT_EQ (depth, depthOf (*ours));
    }
    else
    {
        // A fresh XmlDocument is parsed only to get the framework's own error text, which parse
        // must pass on unchanged.
        juce::XmlDocument document (text);
        EXPECT_EQ (document.getDocumentElement(), nullptr);
        EXPECT_EQ (error, document.getLastParseError());
    }
}

// Broken documents (mismatched or missing end tags, unterminated attributes or comments, text with
// no element) are within check's limits too, so they must succeed or fail exactly as the framework
// does.
INSTANTIATE_TEST_SUITE_P (Documents, AcceptedDocument, ::testing::Values (
    "<gui width='540' height='380'><vbox><label>Text</label></vbox></gui>",
    "<?xml version='1.0' encoding='UTF-8'?>\n<!-- a comment -->\n<gui><a x=\"1\" y='&amp;&lt;&#65;&#x42;'/></gui>",
    "<gui><![CDATA[<not><an><element>]]><b/></gui>",
    "<!DOCTYPE gui SYSTEM \"gui.dtd\"><gui>&custom;</gui>",
    "<gui>&<b><c/></b>;</gui>",           // the parser reads this entity's name as elements
    "<gui><a></b></gui>",
    "<gui><a>",
    "<gui a='unterminated/>",
    "<gui>& no semicolon</gui>",
    "<gui>&#1114111;&#x10FFFF;</gui>",
    "<gui><!-- unterminated",
    "< gui/>",
    "plain text"));

//==============================================================================
struct RefusedCase
{
    const char* name;
    juce::String text;
    juce::String reason;
};

class RefusedDocument : public ::testing::TestWithParam<RefusedCase>
{
};

// A refusal must come from the bounded reader itself: no element, and its own reason rather than a
// framework parse error.
TEST_P (RefusedDocument, GivesItsReasonAndNoElement)
{
    juce::String error;
    EXPECT_EQ (BoundedXmlReader::parse (GetParam().text, error), nullptr);
    EXPECT_EQ (error, GetParam().reason);
}

// Shared by the four depth cases. DepthAtTheLimitIsAccepted shows that 256 levels still pass.
const juce::String tooDeep ("elements are nested more than 256 levels deep");

// DeepClosed shows that fully closed nesting still counts, since 257 levels fail. Tags inside an
// entity name count too, and an end tag inside a comment closes nothing.
// AmpersandsWithoutSemicolon is refused by the time budget, not by a size limit.
INSTANTIATE_TEST_SUITE_P (Cases, RefusedDocument, ::testing::Values (
    RefusedCase { "Deep", repeated ("<a>", 100000), tooDeep },
    RefusedCase { "DeepClosed", repeated ("<a>", 257) + repeated ("</a>", 257), tooDeep },
    RefusedCase { "DeepThroughAnEntityName", "<gui>&" + repeated ("<a>", 300) + ";</gui>", tooDeep },
    RefusedCase { "DeepAfterComments", repeated ("<a><!-- </a> -->", 300), tooDeep },
    RefusedCase { "ManyAttributes", "<gui" + repeated (" a='1'", 257) + "/>", "an element has more than 256 attributes" },
    RefusedCase { "HexReferenceAtTheEnd", "<gui>&#x", "a character reference is cut off by the end of the text" },
    RefusedCase { "HexReferenceAtTheEndOfAnAttribute", "<gui a='&#x1F", "a character reference is cut off by the end of the text" },
    RefusedCase { "HexReferenceAtTheEndOfAnEntityName", "<gui>&<b>&#x;</gui>", "a character reference is cut off by the end of the text" },
    RefusedCase { "ReferenceBeyondUnicode", "<gui>&#x110000;</gui>", "a character reference lies outside Unicode" },
    RefusedCase { "HugeDecimalReference", "<gui a='&#2147483648;'/>", "a character reference lies outside Unicode" },
    RefusedCase { "TooLongDecimalReference", "<gui>&#12345678901234;</gui>", "a character reference lies outside Unicode" },
    RefusedCase { "InternalSubset", "<!DOCTYPE gui [<!ENTITY a \"&a;\">]><gui>&a;</gui>",
                  "document type declarations with an internal subset are not supported" },
    RefusedCase { "AmpersandsWithoutSemicolon", "<gui>" + repeated ("&", 400000) + "</gui>", "the document takes too long to read" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// 256 levels is accepted while DeepClosed at 257 is refused, which pins the limit exactly. check
// and the built tree must report the same depth.
TEST (BoundedXmlReader, DepthAtTheLimitIsAccepted)
{
    const auto text = repeated ("<a>", 256) + repeated ("</a>", 256);
    int depth = 0;
    EXPECT_TRUE (BoundedXmlReader::check (text, &depth).isEmpty());
    EXPECT_EQ (depth, 256);

    juce::String error;
    const auto element = BoundedXmlReader::parse (text, error);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (depthOf (*element), 256);
}

// 50000 repetitions of attributes, entity and character references, an unknown entity and a
// comment must fit in the reading budget that refuses AmpersandsWithoutSemicolon.
TEST (BoundedXmlReader, LongOrdinaryDocumentIsWithinTheBudget)
{
    const auto text = "<gui>" + repeated ("<a x='1' y='&amp;'>text &lt; &#65; &custom;<!-- note --></a>", 50000) + "</gui>";
    juce::String error;
    // Streaming error prints the refusal reason if the budget is exceeded.
    EXPECT_NE (BoundedXmlReader::parse (text, error), nullptr) << error;
}

// A file that can't be read is treated as empty text, so the error is the parser's message for no
// input and not a file error.
TEST (BoundedXmlReader, UnreadableFileParsesAsEmptyText)
{
    juce::String error;
    // Relies on no file of this name existing in the temp directory.
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-file-here.xml");
    EXPECT_EQ (BoundedXmlReader::parseFile (missing, 1000, error), nullptr);
    EXPECT_EQ (error, "not enough input");
}
} // namespace
