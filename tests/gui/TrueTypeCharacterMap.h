#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

/**
    The Unicode code points that a TrueType font's character map gives a glyph (a glyph index
    other than 0), read from the font's bytes: the Unicode subtables of the "cmap" table in
    format 4 (16-bit) and 12 (32-bit), merged.

    An independent check of what a font covers: the framework's typefaces fall back to the
    missing-glyph shape for a character a font lacks, so they cannot tell.
    Data that is no TrueType font, or is cut short, gives an empty set.
*/
std::set<char32_t> readTrueTypeCharacterMap (const void* data, size_t size);

/** The same character map, with the glyph index each code point maps to. */
std::map<char32_t, uint16_t> readTrueTypeGlyphIndices (const void* data, size_t size);

/** The glyph names of a font whose "post" table has format 2, by glyph index: the font's own
    names, and an empty name for the standard Macintosh ones. Any other font gives none. */
std::vector<std::string> readTrueTypeGlyphNames (const void* data, size_t size);
