/*
 * Builds a map from Unicode code points to glyph indices by reading a TrueType font's bytes
 * directly, and reads glyph names from it. All reads go through BigEndianReader, which checks
 * bounds and gives 0 for anything outside the data, so cut-short input yields empty or partial
 * results rather than failing. findTable locates a table through the font's table directory.
 * readTrueTypeGlyphIndices walks the "cmap" encoding records and hands each Unicode subtable of
 * format 4 or 12 to its parser. All parsers fill one shared map, and emplace keeps the first glyph
 * found for a code point, so earlier subtables win.
 */
#include "TrueTypeCharacterMap.h"

#include <cstdint>
#include <string>

namespace
{
    class BigEndianReader
    {
    public:
        // Null data gets size 0, so every has() fails and every read returns 0.
        BigEndianReader (const void* dataToRead, size_t sizeInBytes)
            : bytes (static_cast<const uint8_t*> (dataToRead)), size (dataToRead != nullptr ? sizeInBytes : 0)
        {
        }

        // Comparing length with size - offset, and only after offset <= size holds, keeps the
        // check from overflowing. With size 10: has (8, 2) is true, has (8, 3) is false, and has
        // (10, 0) is true.
        bool has (size_t offset, size_t length) const    { return offset <= size && length <= size - offset; }

        uint8_t u8 (size_t offset) const
        {
            return has (offset, 1) ? bytes[offset] : 0;
        }

        uint16_t u16 (size_t offset) const
        {
            if (! has (offset, 2))
                return 0;

            // Big-endian order: bytes 0x01 0x02 read as 0x0102.
            return (uint16_t) ((bytes[offset] << 8) | bytes[offset + 1]);
        }

        uint32_t u32 (size_t offset) const
        {
            // Built from two u16 reads, so a value only partly inside the data gets 0 for its
            // missing half.
            return ((uint32_t) u16 (offset) << 16) | u16 (offset + 2);
        }

    private:
        const uint8_t* bytes;
        size_t size;
    };

    /** Offset of the table with the given four-letter tag, or 0 when the font has none. */
    size_t findTable (const BigEndianReader& font, uint32_t tag)
    {
        // numTables sits at offset 4. The directory records start at 12 and are 16 bytes each,
        // with the table's offset in the third field, at record + 8.
        const auto tableCount = font.u16 (4);

        for (size_t t = 0; t < tableCount; ++t)
        {
            const auto record = 12 + 16 * t;

            if (font.has (record, 16) && font.u32 (record) == tag)
                return font.u32 (record + 8);
        }

        // Callers treat 0 as "no such table".
        return 0;
    }

    void readFormat4 (const BigEndianReader& font, size_t table, std::map<char32_t, uint16_t>& result)
    {
        // The segment count is stored doubled at table + 6.
        const size_t segments = font.u16 (table + 6) / 2;
        const auto endCodes = table + 14;
        // The + 2 skips the reserved pad after the end codes. With 3 segments: end codes at table
        // + 14, start codes at + 22, deltas at + 28 and range offsets at + 34, ending at + 40.
        const auto startCodes = endCodes + 2 * segments + 2;
        const auto deltas = startCodes + 2 * segments;
        const auto rangeOffsets = deltas + 2 * segments;

        // All four arrays must fit, or the subtable adds nothing. Entries of the glyph array are
        // checked one by one below.
        if (! font.has (table, rangeOffsets + 2 * segments - table))
            return;

        for (size_t s = 0; s < segments; ++s)
        {
            const uint32_t first = font.u16 (startCodes + 2 * s);
            const uint32_t last = font.u16 (endCodes + 2 * s);
            const auto delta = font.u16 (deltas + 2 * s);
            const auto rangeOffsetPosition = rangeOffsets + 2 * s;
            const auto rangeOffset = font.u16 (rangeOffsetPosition);

            // c is 32-bit, so a last of 0xFFFF cannot wrap the loop. The code 0xFFFF itself is
            // never mapped, and a segment whose first exceeds its last maps nothing.
            for (uint32_t c = first; c <= last && c != 0xffff; ++c)
            {
                uint16_t glyph = 0;

                if (rangeOffset == 0)
                {
                    // Adding in 16 bits wraps modulo 65536: c 0x41 with delta 0xFFE3 gives
                    // 0x10024, kept as 0x24.
                    glyph = (uint16_t) (c + delta);
                }
                else
                {
                    // The offset counts from the range-offset entry's own position: a position of
                    // 200, an offset of 10 and c - first = 3 read the glyph at 216.
                    const auto at = rangeOffsetPosition + rangeOffset + 2 * (c - first);

                    // A glyph entry outside the data skips only that code, not the rest of the
                    // segment.
                    if (! font.has (at, 2))
                        continue;

                    glyph = font.u16 (at);

                    // Glyph 0 from the array means no glyph, so the delta is applied only to other
                    // values.
                    if (glyph != 0)
                        glyph = (uint16_t) (glyph + delta);
                }

                // emplace leaves an existing entry, so a code point keeps the glyph from the first
                // subtable that mapped it.
                if (glyph != 0)
                    result.emplace ((char32_t) c, glyph);
            }
        }
    }

    void readFormat12 (const BigEndianReader& font, size_t table, std::map<char32_t, uint16_t>& result)
    {
        // The group count is at table + 12. Groups start at + 16 and are 12 bytes each: first
        // code, last code, first glyph.
        const auto groups = font.u32 (table + 12);

        // The whole group array must fit, or no group is read.
        if (! font.has (table + 16, (size_t) groups * 12))
            return;

        for (uint32_t g = 0; g < groups; ++g)
        {
            const auto group = table + 16 + 12 * (size_t) g;
            const auto first = font.u32 (group);
            const auto last = font.u32 (group + 4);
            auto glyph = font.u32 (group + 8);

            // Glyphs advance with the codes: group 0x41 to 0x43 from glyph 5 maps 0x41 to 5, 0x42
            // to 6 and 0x43 to 7. The 0x10ffff cap also stops a last of 0xFFFFFFFF before c wraps.
            // Glyphs above 0xffff do not fit the 16-bit map and are skipped.
            for (auto c = first; c <= last && c <= 0x10ffff; ++c, ++glyph)
                if (glyph != 0 && glyph <= 0xffff)
                    result.emplace ((char32_t) c, (uint16_t) glyph);
        }
    }
}

std::map<char32_t, uint16_t> readTrueTypeGlyphIndices (const void* data, size_t size)
{
    const BigEndianReader font (data, size);
    std::map<char32_t, uint16_t> result;

    const auto cmap = findTable (font, 0x636d6170); // "cmap"

    // The version and the subtable count take the first 4 bytes.
    if (cmap == 0 || ! font.has (cmap, 4))
        return result;

    const auto subtableCount = font.u16 (cmap + 2);

    for (size_t s = 0; s < subtableCount; ++s)
    {
        // Encoding records are 8 bytes each: platform, encoding, then the subtable's offset
        // counted from the start of "cmap".
        const auto record = cmap + 4 + 8 * s;
        const auto platform = font.u16 (record);
        const auto encoding = font.u16 (record + 2);
        const auto table = cmap + font.u32 (record + 4);

        // Platform 0 is taken with any encoding, and platform 3 only with encodings 1 and 10.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));

        if (! unicode || ! font.has (table, 2))
            continue;

        // Formats other than 4 and 12 are skipped without effect.
        const auto format = font.u16 (table);

        if (format == 4)
            readFormat4 (font, table, result);
        else if (format == 12)
            readFormat12 (font, table, result);
    }

    return result;
}

// Only the keys are kept; a code point is present exactly when some subtable gave it a non-zero
// glyph.
std::set<char32_t> readTrueTypeCharacterMap (const void* data, size_t size)
{
    std::set<char32_t> result;

    for (const auto& entry : readTrueTypeGlyphIndices (data, size))
        result.insert (entry.first);

    return result;
}

std::vector<std::string> readTrueTypeGlyphNames (const void* data, size_t size)
{
    const BigEndianReader font (data, size);
    std::vector<std::string> names;

    const auto post = findTable (font, 0x706f7374); // "post"

    // Only version 0x00020000 carries per-glyph names. The glyph count at post + 32 needs the 34
    // bytes checked here.
    if (post == 0 || font.u32 (post) != 0x00020000 || ! font.has (post, 34))
        return names;

    const size_t glyphCount = font.u16 (post + 32);
    const auto indices = post + 34;

    // An index array that does not fit gives no names at all.
    if (! font.has (indices, 2 * glyphCount))
        return names;

    // The names past the 258 standard Macintosh ones, as length-prefixed strings.
    std::vector<std::string> ownNames;

    // Length-prefixed strings are read back to back until the data ends or a string does not fit.
    for (auto at = indices + 2 * glyphCount; font.has (at, 1);)
    {
        const size_t length = font.u8 (at);

        if (! font.has (at + 1, length))
            break;

        std::string name;

        for (size_t i = 0; i < length; ++i)
            name += (char) font.u8 (at + 1 + i);

        ownNames.push_back (name);
        at += 1 + length;
    }

    for (size_t g = 0; g < glyphCount; ++g)
    {
        const size_t index = font.u16 (indices + 2 * g);
        // Indices below 258 name standard glyphs and get an empty name. Index 260 takes
        // ownNames[2], and an index past the list also gets an empty name.
        names.push_back (index >= 258 && index - 258 < ownNames.size() ? ownNames[index - 258] : std::string());
    }

    return names;
}
