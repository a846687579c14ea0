/*
 * Checks vf::gui::buildFontaudioNameTable: a known icon name yields a one-character string of its
 * code point, and any other name yields a reference to the shared vf::gui::emptyGlyph. Names are
 * also checked against the font file, by turning each of its glyph names into an icon name. Other
 * tests watch vf::gui::iconGlyphMap, which is empty until the first lookup fills all 155 entries
 * and is unchanged by later hits and misses.
 */
#include "gui/FontaudioIconNames.h"
#include "tests/gui/TrueTypeCharacterMap.h"

#include <cctype>
#include <cstdlib>

#include <gtest/gtest.h>

namespace
{
    struct IconCase
    {
        const char* name;
        juce::juce_wchar codePoint;
    };

    class IconGlyphLookup : public ::testing::TestWithParam<IconCase> {};

    TEST_P (IconGlyphLookup, NameGivesItsSingleGlyph)
    {
        const auto& glyph = vf::gui::buildFontaudioNameTable (GetParam().name);

        ASSERT_EQ (glyph.length(), 1);
        EXPECT_EQ (glyph[0], GetParam().codePoint);
        // Every code point here lies between U+0800 and U+FFFF, which UTF-8 encodes in three
        // bytes, so "lock" at U+F140 gives 3.
        EXPECT_EQ (glyph.getNumBytesAsUTF8(), (size_t) 3);
    }

    // The icon name becomes the test's name, so each case's name must be one gtest accepts as a
    // test name.
    INSTANTIATE_TEST_SUITE_P (FontaudioIconNames, IconGlyphLookup, ::testing::Values (
        IconCase { "adr",          0xf101 },
        IconCase { "digitalColon", 0xf11e },
        IconCase { "digitalDot",   0xf11f },
        IconCase { "digital0",     0xf120 },
        IconCase { "lock",         0xf140 },
        IconCase { "repeatOne",    0xf178 },
        IconCase { "repeat",       0xf179 },
        IconCase { "zoomout",      0xf19b }),
        [] (const ::testing::TestParamInfo<IconCase>& param) { return std::string (param.param.name); });

    class IconGlyphMiss : public ::testing::TestWithParam<const char*> {};

    TEST_P (IconGlyphMiss, UnknownNameGivesTheSharedEmptyGlyph)
    {
        const auto& glyph = vf::gui::buildFontaudioNameTable (GetParam());

        EXPECT_TRUE (glyph.isEmpty());
        EXPECT_EQ (&glyph, &vf::gui::emptyGlyph);
    }

    // The misses show the lookup is exact: no case folding ("Lock", "zoomOut", "repeatone"), no
    // trimming ("lock "), no hex spelling of a code point, and no near names such as "digital10".
    INSTANTIATE_TEST_SUITE_P (FontaudioIconNames, IconGlyphMiss, ::testing::Values (
        "Lock", "LOCK", "lock ", " lock", "", "zoomOut", "repeatone", "f140", "digital10"));

    /** The icon name for one of the font's own glyph names: "fad-" dropped, the rest in lower
        case, with the letter after each "-" raised ("fad-repeat-one" is "repeatOne",
        "fad-ADR" is "adr", "fad-random-1dice" is "random1dice"). */
    std::string iconNameForGlyphName (const std::string& glyphName)
    {
        const std::string prefix = "fad-";

        // A glyph name without the prefix gives an empty string, which the test below rejects,
        // printing the glyph name.
        if (glyphName.compare (0, prefix.size(), prefix) != 0)
            return {};

        std::string name;
        bool raiseNext = false;

        for (auto c : glyphName.substr (prefix.size()))
        {
            if (c == '-')
            {
                raiseNext = true;
                continue;
            }

            // Each character is lowered before the optional raise, so only the one right after a
            // '-' ends in upper case; a digit there is left as it is.
            c = (char) std::tolower ((unsigned char) c);
            name += raiseNext ? (char) std::toupper ((unsigned char) c) : c;
            raiseNext = false;
        }

        return name;
    }

    // The names are checked against the font itself: its glyph at every code point from U+F101
    // carries a name that the table must answer with exactly that code point.
    TEST (FontaudioIconNames, EveryGlyphOfTheFontIsFoundUnderItsName)
    {
        juce::MemoryBlock font;
        ASSERT_TRUE (juce::File (TAMSEL_FONTAUDIO_TTF).loadFileAsData (font));

        const auto glyphs = readTrueTypeGlyphIndices (font.getData(), font.getSize());
        const auto glyphNames = readTrueTypeGlyphNames (font.getData(), font.getSize());
        int named = 0;

        // 0xF19B - 0xF101 + 1 = 155 code points, the count checked at the end.
        for (char32_t codePoint = 0xf101; codePoint <= 0xf19b; ++codePoint)
        {
            const auto glyph = glyphs.find (codePoint);
            ASSERT_NE (glyph, glyphs.end()) << std::hex << (int) codePoint;
            ASSERT_LT (glyph->second, glyphNames.size());

            const auto name = iconNameForGlyphName (glyphNames[glyph->second]);
            ASSERT_FALSE (name.empty()) << glyphNames[glyph->second];

            EXPECT_EQ (vf::gui::buildFontaudioNameTable (name.c_str()), juce::String::charToString ((juce::juce_wchar) codePoint)) << name;
            ++named;
        }

        EXPECT_EQ (named, 155);
    }

    TEST (FontaudioIconNames, TableHolds155EntriesAfterHitsAndMisses)
    {
        vf::gui::buildFontaudioNameTable ("lock");
        EXPECT_EQ (vf::gui::iconGlyphMap.size(), 155);

        // Misses must not add entries, and neither must a repeat of a hit; the contains checks
        // show that a miss such as "Lock" is not stored.
        for (auto* name : { "lock", "adr", "Lock", "lock ", "", "no such icon", "zoomout" })
            vf::gui::buildFontaudioNameTable (name);

        EXPECT_EQ (vf::gui::iconGlyphMap.size(), 155);
        EXPECT_FALSE (vf::gui::iconGlyphMap.contains ("Lock"));
        EXPECT_FALSE (vf::gui::iconGlyphMap.contains (""));
    }

    // In a process of its own (re-executed, so that nothing looked a name up before): the table
    // is empty at load and the first lookup, even of a missing name, fills it.
    void checkTableFromLoad()
    {
        // Each exit code tells which step failed: 1 for a table already filled, 2 for a miss that
        // found a glyph, 3 for a table not filled to 155.
        if (vf::gui::iconGlyphMap.size() != 0)
            std::_Exit (1);

        if (! vf::gui::buildFontaudioNameTable ("no such icon").isEmpty())
            std::_Exit (2);

        if (vf::gui::iconGlyphMap.size() != 155)
            std::_Exit (3);

        std::_Exit (0);
    }

    TEST (FontaudioIconNamesDeathTest, FirstLookupFillsTheEmptyTable)
    {
        // With the "fast" style, the child would be forked with this process's table, already
        // filled by earlier tests.
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (checkTableFromLoad(), ::testing::ExitedWithCode (0), "");
    }

    TEST (FontaudioIconNames, LookupsAnswerTheStoredGlyphText)
    {
        const auto& first = vf::gui::buildFontaudioNameTable ("lock");
        vf::gui::buildFontaudioNameTable ("unlock");
        // A lookup of another name in between must not move the stored text, so both references
        // name one object.
        const auto& second = vf::gui::buildFontaudioNameTable ("lock");

        EXPECT_EQ (&first, &second);
        EXPECT_EQ (first, juce::String::charToString (0xf140));
    }
}
