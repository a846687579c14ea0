/*
 * Decodes raw bytes to text and checks that text before juce::XmlDocument sees it. decodeText
 * picks UTF-16 or UTF-8 from a byte-order mark and maps bad sequences to U+FFFD. ParserWalk
 * repeats the parser's steps under a byte budget, a nesting limit and an attribute limit, throwing
 * a Refusal that run turns into a reason string. check wraps one walk, and parse runs the real
 * parser only when check returns empty. parseFile first reads a size-bounded file through
 * RegularFile.
 */
#include "gui/BoundedXmlReader.h"
#include "gui/RegularFile.h"

#include <string_view>

namespace vf::gui
{
namespace
{
constexpr juce::uint32 replacementCharacter = 0xFFFD;

// Builds the String from the stream's bytes read as UTF-8; an empty stream returns an empty string
// before its data pointer is used.
juce::String stringOf (const juce::MemoryOutputStream& utf8)
{
    if (utf8.getDataSize() == 0)
        return {};

    auto* start = static_cast<const char*> (utf8.getData());
    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + utf8.getDataSize()));
}

// Starts at offset 2 because both callers pass bytes that begin with a two-byte order mark. A
// trailing odd byte is never read, since each unit needs i + 1 < numBytes.
juce::String decodeUtf16 (const juce::uint8* bytes, size_t numBytes, bool bigEndian)
{
    juce::MemoryOutputStream out;

    auto unitAt = [&] (size_t i) -> juce::uint32
    {
        return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1])
                         : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
    };

    for (size_t i = 2; i + 1 < numBytes; i += 2)
    {
        auto unit = unitAt (i);

        // A zero unit ends the text, so anything after the first zero character is dropped.
        if (unit == 0)
            break;

        // A high surrogate followed by a low one combines into one code point. Example: D83D then
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the second unit is skipped.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < numBytes)
        {
            const auto next = unitAt (i + 2);

            if (next >= 0xDC00 && next <= 0xDFFF)
            {
                out.appendUTF8Char ((juce::juce_wchar) (0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                i += 2;
                continue;
            }
        }

        // Any surrogate still here is unpaired: a lone low surrogate, or a high one without a low
        // one after it. It becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = replacementCharacter;

        out.appendUTF8Char ((juce::juce_wchar) unit);
    }

    return stringOf (out);
}

juce::String decodeUtf8 (const juce::uint8* bytes, size_t numBytes)
{
    // Reserves one byte more than the input, enough when the input is mostly ASCII and so copied
    // byte for byte.
    juce::MemoryOutputStream out (numBytes + 1);

    for (size_t i = 0; i < numBytes;)
    {
        const juce::uint32 lead = bytes[i];

        if (lead == 0)
            break;

        if (lead < 0x80)
        {
            out.writeByte ((char) lead);
            ++i;
            continue;
        }

        size_t extra = 0;
        juce::uint32 codePoint = 0, smallest = 0;

        // A lead byte matching none of these masks, such as a stray continuation byte, leaves
        // extra at 0 and is therefore invalid.
        if ((lead & 0xE0) == 0xC0)      { extra = 1; codePoint = lead & 0x1F; smallest = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; codePoint = lead & 0x0F; smallest = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; codePoint = lead & 0x07; smallest = 0x10000; }

        bool valid = extra > 0;

        for (size_t k = 1; valid && k <= extra; ++k)
        {
            if (i + k >= numBytes || (bytes[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }

        // Rejects overlong forms, code points above U+10FFFF and encoded surrogates. Example: C0
        // 80 assembles to 0, below the smallest value 0x80, so it is invalid.
        valid = valid && codePoint >= smallest && codePoint <= 0x10FFFF
                      && ! (codePoint >= 0xD800 && codePoint <= 0xDFFF);

        if (valid)
        {
            out.appendUTF8Char ((juce::juce_wchar) codePoint);
            i += extra + 1;
        }
        else
        {
            // Only the lead byte is consumed on failure, so C0 80 yields two U+FFFD. The first
            // replaces C0, the second the lone continuation byte 80.
            out.appendUTF8Char ((juce::juce_wchar) replacementCharacter);
            ++i;
        }
    }

    return stringOf (out);
}

//==============================================================================
/** Walks text the way juce::XmlDocument (JUCE 7.0.5) parses it, step for step, building
    nothing: the same character pointer operations, the same flags, the same order. Only the
    searches differ, which run on the raw bytes (safe in valid UTF-8, where an ASCII byte is
    always a whole character) and are counted, so that text that would keep the parser busy
    for too long is refused too. Recursion follows the element nesting and stops at the limit.
*/
class ParserWalk
{
public:
    // The budget grows with the text: 16 per UTF-8 byte plus a fixed 1,000,000. A 1,000-byte text
    // may therefore be scanned for 1,016,000 bytes in all before it is refused.
    explicit ParserWalk (const juce::String& textToWalk)
        : text (textToWalk),
          budget (16 * (juce::int64) text.getNumBytesAsUTF8() + 1000000)
    {
    }

    /** Empty when the parser can take the text, else the reason. */
    juce::String run()
    {
        // Every limit is enforced by throwing Refusal from inside the recursion; catching it here
        // unwinds all nesting levels at once.
        try
        {
            walkDocument();
        }
        catch (const Refusal& refusal)
        {
            return refusal.reason;
        }

        return {};
    }

    // The highest element depth accepted so far. It keeps its value when the walk is refused, so
    // check can report it either way.
    int deepest = 0;

private:
    using Pointer = juce::String::CharPointerType;

    struct Refusal
    {
        juce::String reason;
    };

    // Only a reference: the String given to the constructor must outlive the walk.
    const juce::String& text;
    Pointer input { nullptr };
    // The end changes while an entity expansion is walked (walkChildren swaps input and end), so
    // searches stay inside whichever text is current.
    const char* end = nullptr;   ///< the terminating zero of the text being walked
    bool outOfData = false;
    juce::int64 budget;

    //==============================================================================
    static bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        // Characters below the table's 5 × 32 = 160 bits are looked up in it. Any other character
        // counts when it is a letter or digit, or one of _ - : .
        return ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
                   ? ((legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0)
                   : (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.');
    }

    static Pointer findEndOfToken (Pointer p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    /** The byte offset of needle from input, or -1; the bytes looked at are charged. */
    juce::int64 search (const char* needle)
    {
        // The view stops at end, so a match can never be found past the current text's terminating
        // zero.
        const std::string_view rest (input.getAddress(), (size_t) (end - input.getAddress()));
        const auto found = rest.find (needle);
        // Charges up to and including the match's first byte, or the whole rest when nothing
        // matches. Example: a needle at offset 40 costs 41.
        const auto scanned = found == std::string_view::npos ? rest.size() : found + 1;

        budget -= (juce::int64) scanned;

        if (budget < 0)
            throw Refusal { "the document takes too long to read" };

        return found == std::string_view::npos ? -1 : (juce::int64) found;
    }

    // Moves by raw bytes. It is only used with offsets from search, which point at ASCII needles
    // and so land on character boundaries.
    void moveBy (juce::int64 bytes) noexcept
    {
        input = Pointer (input.getAddress() + bytes);
    }

    juce::juce_wchar readNextChar() noexcept
    {
        auto c = input.getAndAdvance();

        // Stepping back leaves input on the terminating zero, so later reads keep returning 0
        // instead of running past the end.
        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    //==============================================================================
    void walkDocument()
    {
        input = text.getCharPointer();
        end = input.getAddress() + text.getNumBytesAsUTF8();
        outOfData = false;

        // Empty text passes the check; parse then returns the parser's own error for it.
        if (input.isEmpty())
            return;

        // Each false return matches a point where the parser gives up without reading on, so the
        // walk stops there too.
        if (! walkHeader())
            return;

        if (! walkDocumentType())
            return;

        walkElement (true, 0);
    }

    bool walkHeader()
    {
        skipNextWhiteSpace();

        // A header is scanned only when "<?xml" follows the leading whitespace and comments; an
        // unclosed one stops the walk.
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto headerEnd = search ("?>");

            if (headerEnd < 0)
                return false;

            moveBy (headerEnd + 2);
            skipNextWhiteSpace();
        }

        return true;
    }

    bool walkDocumentType()
    {
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        {
            input += 9;
            const auto start = input.getAddress();

            // Counts angle brackets, starting at one for the "<!DOCTYPE" already passed, and ends
            // when the count reaches zero. Example: "<!DOCTYPE a [<!ENTITY b 'c'>]>" counts 1, 2,
            // 1, 0.
            for (int n = 1; n > 0;)
            {
                const auto c = readNextChar();

                if (outOfData)
                    return false;

                if (c == '<')
                    ++n;
                else if (c == '>')
                    --n;
            }

            // Without an internal subset the parser finds no entity definitions (it reads no
            // external subset from text); with one, entities can expand into themselves.
            if (std::string_view (start, (size_t) (input.getAddress() - start)).find ('[') != std::string_view::npos)
                throw Refusal { "document type declarations with an internal subset are not supported" };
        }

        return true;
    }

    // Skips whitespace, comments and processing instructions as one run. Running out of text
    // inside any of them sets outOfData, which callers test before reading on.
    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }

            if (*input == '<')
            {
                // The && chain stops at the first mismatch, so a terminating zero at input[1] or
                // input[2] is never stepped over.
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto closeComment = search ("-->");

                    if (closeComment < 0)
                    {
                        outOfData = true;
                        break;
                    }

                    moveBy (closeComment + 3);
                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;
                    const auto closeBracket = search ("?>");

                    if (closeBracket < 0)
                    {
                        outOfData = true;
                        break;
                    }

                    moveBy (closeBracket + 2);
                    continue;
                }
            }

            break;
        }
    }

    void walkQuotedString()
    {
        // The quote read first is the only character that closes the value, so a double quote
        // inside single quotes is plain text.
        const auto quote = readNextChar();

        while (! outOfData)
        {
            const auto c = readNextChar();

            if (c == quote)
                break;

            // Steps back over the character just read, so the entity walk or the inner scan starts
            // on it.
            --input;

            if (c == '&')
            {
                walkEntity();
            }
            else
            {
                // Scans to the closing quote, an ampersand or the terminator. The quote returns at
                // once; the other two go back round the outer loop, which ends on outOfData.
                for (;;)
                {
                    const auto character = *input;

                    if (character == quote)
                    {
                        ++input;
                        return;
                    }

                    if (character == '&')
                        break;

                    if (character == 0)
                    {
                        outOfData = true;
                        break;
                    }

                    ++input;
                }
            }
        }
    }

    /** What the parser appends for the entity at input; only an expansion that starts with
        "<" matters to the caller. */
    juce::String walkEntity()
    {
        // Skips the '&'. Predefined names compare case-insensitively, and "x" stands for any
        // expansion that does not start with '<'.
        ++input;

        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::string_view (name).size();

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                input += length;
                return "x";
            }
        }

        if (*input == '#')
        {
            juce::int64 charCode = 0;
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int numChars = 0;

                // Reads hex digits up to ';'. A non-digit or a ninth digit stops the loop, and the
                // step after it moves over that stopping character.
                while (input[0] != ';')
                {
                    const auto hexValue = juce::CharacterFunctions::getHexDigitValue (input[0]);

                    if (hexValue < 0 || ++numChars > 8)
                    {
                        // The parser steps over the character that stopped it: over the text's
                        // terminating zero, too, and reads on past the end.
                        if (input[0] == 0)
                            throw Refusal { "a character reference is cut off by the end of the text" };

                        break;
                    }

                    charCode = (charCode << 4) | hexValue;
                    ++input;
                }

                ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                // Reads up to twelve decimal digits. A zero before ';' returns empty, leaving
                // input on the terminator.
                int numChars = 0;

                for (;;)
                {
                    const auto firstChar = input[0];

                    if (firstChar == 0)
                        return {};

                    if (firstChar == ';')
                        break;

                    if (++numChars > 12)
                        break;

                    charCode = charCode * 10 + ((int) firstChar - '0');
                    ++input;
                }

                ++input;
            }
            else
            {
                // "&#" followed by neither x nor a digit leaves input just after '#' and yields a
                // literal "&".
                return "&";
            }

            // The parser appends the code cast to a character; beyond U+10FFFF the UTF-8 it
            // writes no longer decodes to what was written.
            if ((juce::uint32) (juce::juce_wchar) charCode > 0x10FFFF)
                throw Refusal { "a character reference lies outside Unicode" };

            // Example: "&#x110000;" gives 0x110000, above 0x10FFFF, and is refused, while "&#x41;"
            // passes. The double cast cuts the code to the parser's character type before the
            // comparison.
            return "x";
        }

        const auto entityNameStart = input;
        // Without a closing ';' this search runs to the end of the text. The parser repeats that
        // scan for every such '&', and charging the budget bounds the total.
        const auto closingSemiColon = search (";");

        if (closingSemiColon < 0)
        {
            outOfData = true;
            return "&";
        }

        // Example: "&<b/>;" in element text returns "<b/>", which walkChildren then walks as a
        // child element.
        moveBy (closingSemiColon + 1);

        // No entity is defined (see walkDocumentType), so the parser takes the name itself.
        return juce::String (entityNameStart, Pointer (entityNameStart.getAddress() + closingSemiColon));
    }

    /** True when the parser makes an element here; parentDepth is the depth of the element
        that will hold it (0 for the document element). */
    bool walkElement (bool alsoParseSubElements, int parentDepth)
    {
        skipNextWhiteSpace();

        if (outOfData)
            return false;

        if (*input != '<')
            return false;

        ++input;
        auto endOfToken = findEndOfToken (input);

        // When no name follows '<' directly, whitespace is skipped and the name is tried again; if
        // there is still none, no element is made.
        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
                return false;
        }

        const auto depth = parentDepth + 1;

        // The document element has depth 1, so 256 levels pass and the 257th is refused before any
        // further recursion.
        if (depth > BoundedXmlReader::maxNestingDepth)
            throw Refusal { "elements are nested more than " + juce::String (BoundedXmlReader::maxNestingDepth) + " levels deep" };

        deepest = juce::jmax (deepest, depth);
        input = endOfToken;
        int attributes = 0;

        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                break;
            }

            if (c == '>')
            {
                ++input;

                // Children are walked only after the start tag's '>'. A self-closing tag or any
                // unexpected character ends the element without them.
                if (alsoParseSubElements)
                    walkChildren (depth);

                break;
            }

            if (isIdentifierChar (c))
            {
                const auto attNameEnd = findEndOfToken (input);

                if (attNameEnd != input)
                {
                    input = attNameEnd;
                    skipNextWhiteSpace();

                    // An attribute name not followed by '=' ends the element's walk there, still
                    // counted as an element made.
                    if (readNextChar() == '=')
                    {
                        skipNextWhiteSpace();
                        const auto nextChar = *input;

                        if (nextChar == '"' || nextChar == '\'')
                        {
                            // Counted only when a quoted value follows, so the 257th quoted
                            // attribute of one element is refused.
                            if (++attributes > BoundedXmlReader::maxAttributesPerElement)
                                throw Refusal { "an element has more than " + juce::String (BoundedXmlReader::maxAttributesPerElement) + " attributes" };

                            walkQuotedString();
                            continue;
                        }
                    }
                    else
                    {
                        return true;
                    }
                }
            }

            // Any other character ends the attribute loop; the element still counts as made.
            break;
        }

        return true;
    }

    void walkChildren (int depth)
    {
        for (;;)
        {
            // Kept so that a text run is read from where its leading whitespace starts, since that
            // whitespace belongs to the text.
            const auto preWhitespaceInput = input;
            skipNextWhiteSpace();

            if (outOfData)
                break;

            if (*input == '<')
            {
                const auto c1 = input[1];

                if (c1 == '/')
                {
                    // A closing tag ends this element's children whatever name it carries; the
                    // search is charged up to its '>'.
                    const auto closeTag = search (">");

                    if (closeTag >= 0)
                        moveBy (closeTag + 1);

                    break;
                }

                // input[1] is '!', not zero, so comparing from input + 2 stays inside the text and
                // stops at the first mismatch.
                if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;
                    const auto close = search ("]]>");

                    // An unclosed CDATA section consumes the rest of the current text.
                    if (close < 0)
                    {
                        outOfData = true;
                        input = Pointer (end);
                    }
                    else
                    {
                        moveBy (close + 3);
                    }
                }
                else if (! walkElement (true, depth))
                {
                    // A '<' that starts no element ends the children.
                    break;
                }
            }
            else
            {
                // Rewinds over the skipped whitespace so the text run starts where the whitespace
                // began.
                input = preWhitespaceInput;

                for (;;)
                {
                    const auto c = *input;

                    if (c == '<')
                    {
                        // Comments inside text are skipped and the scan goes on; any other '<'
                        // ends the text run.
                        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                        {
                            input += 4;
                            const auto closeComment = search ("-->");

                            if (closeComment < 0)
                            {
                                outOfData = true;
                                return;
                            }

                            moveBy (closeComment + 3);
                            continue;
                        }

                        break;
                    }

                    if (c == 0)
                    {
                        outOfData = true;
                        return;
                    }

                    if (c == '&')
                    {
                        const auto entity = walkEntity();

                        // The parser reads an expansion that starts with "<" as elements of
                        // this parent; the expansion holds no ";", so no entity inside it
                        // expands again.
                        if (entity.startsWithChar ('<') && entity[1] != 0)
                        {
                            // Saves position, end and flag, walks the expansion as if it were the
                            // whole text, then restores them. The outer walk resumes just after
                            // the entity. Elements found inside get this element's depth as their
                            // parent depth.
                            const auto oldInput = input;
                            const auto oldEnd = end;
                            const auto oldOutOfData = outOfData;

                            input = entity.getCharPointer();
                            end = input.getAddress() + entity.getNumBytesAsUTF8();
                            outOfData = false;

                            // Walks the elements of the expansion one after another until one is
                            // not made.
                            while (walkElement (true, depth))
                            {
                            }

                            input = oldInput;
                            end = oldEnd;
                            outOfData = oldOutOfData;
                        }
                    }
                    else
                    {
                        for (;; ++input)
                        {
                            auto nextChar = *input;

                            // For "\r\n" the '\r' is stepped over so the pair counts once. Neither
                            // character stops the scan, which ends only at '<', '&' or the
                            // terminator.
                            if (nextChar == '\r')
                            {
                                nextChar = '\n';

                                if (input[1] == '\n')
                                    continue;
                            }

                            if (nextChar == '<' || nextChar == '&')
                                break;

                            if (nextChar == 0)
                            {
                                outOfData = true;
                                return;
                            }
                        }
                    }
                }
            }
        }
    }
};
} // namespace

//==============================================================================
juce::String BoundedXmlReader::decodeText (const void* data, size_t numBytes)
{
    // Null or empty input gives empty text, which parse later turns into the parser's own error.
    if (data == nullptr || numBytes == 0)
        return {};

    auto* bytes = static_cast<const juce::uint8*> (data);

    // The two UTF-16 marks are tested before the UTF-8 one, and text without a mark is read as
    // UTF-8. Example: EF BB BF 3C decodes just the byte 3C.
    if (numBytes >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return decodeUtf16 (bytes, numBytes, true);

    if (numBytes >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return decodeUtf16 (bytes, numBytes, false);

    if (numBytes >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return decodeUtf8 (bytes + 3, numBytes - 3);

    return decodeUtf8 (bytes, numBytes);
}

juce::String BoundedXmlReader::check (const juce::String& text, int* deepestNesting)
{
    ParserWalk walk (text);
    auto reason = walk.run();

    // The depth is written whether or not the walk was refused.
    if (deepestNesting != nullptr)
        *deepestNesting = walk.deepest;

    return reason;
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parse (const juce::String& text, juce::String& error)
{
    // Only text the walk accepted ever reaches juce::XmlDocument.
    error = check (text);

    if (error.isNotEmpty())
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    // Text can pass the check and still fail to parse; the parser's own message is returned then.
    if (element == nullptr)
        error = document.getLastParseError();

    return element;
}

std::unique_ptr<juce::XmlElement> BoundedXmlReader::parseFile (const juce::File& file, juce::int64 maxBytes, juce::String& error)
{
    juce::MemoryBlock bytes;

    switch (RegularFile::readAll (file, maxBytes, bytes))
    {
        case RegularFile::Reading::tooLarge:
            error = "the file is larger than " + juce::String (maxBytes) + " bytes";
            return {};

        case RegularFile::Reading::unreadable:
            error = "the file could not be read";
            return {};

        // With noFile the block stays empty, so parse sees empty text and returns the parser's
        // error for it.
        case RegularFile::Reading::noFile:
        case RegularFile::Reading::read:
            break;
    }

    return parse (decodeText (bytes.getData(), bytes.getSize()), error);
}
} // namespace vf::gui
