#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vf::gui
{
/**
    Reads XML that arrives from outside (template files, the colours theme), with the
    framework's own parser, but only after checking that the parser can take it safely.

    juce::XmlDocument recurses once per nesting level, so a deeply nested document exhausts the
    stack; it rescans the rest of the text for every "&" that no ";" follows, which takes
    quadratic time; an "&#x" at the very end of the text makes it read past the text; a
    character reference beyond U+10FFFF leaves text that later string copies overrun; and a
    document type declaration with an internal subset lets entities expand into themselves.
    The check walks the text with the parser's own grammar, without building anything, and
    refuses such a document with a short reason. Text that passes is parsed exactly as
    juce::parseXML would parse it.

    Bytes are decoded first: UTF-16 with a byte-order mark, otherwise UTF-8 (a UTF-8 byte-order
    mark is skipped); an invalid sequence becomes U+FFFD and the text ends at the first zero
    character.

    Any thread; allocates the parsed tree and one copy of the text.
*/
class BoundedXmlReader
{
public:
    /** Elements nested deeper than this are refused. */
    static constexpr int maxNestingDepth = 256;

    /** Elements with more attributes than this are refused. */
    static constexpr int maxAttributesPerElement = 256;

    /** The text of the bytes, as described above. */
    static juce::String decodeText (const void* data, size_t numBytes);

    /** An empty string when the parser can read the text safely, else why not. The deepest
        element nesting met on the way is stored in deepestNesting when it is given. */
    static juce::String check (const juce::String& text, int* deepestNesting = nullptr);

    /** The document element, or null with the reason in error: the check's reason, or the
        parser's own error text. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error);

    /** Reads the file and parses it; a file longer than maxBytes is refused unread, and one
        that exists but cannot be read is refused with "the file could not be read". A path
        that names no regular file (RegularFile: a FIFO, a device or a directory is never
        opened in a way that waits) parses as empty text ("not enough input"). */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes, juce::String& error);
};
} // namespace vf::gui
