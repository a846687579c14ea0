/*
 * Checks the two embedded icon fonts and the shared typeface holders built on them. The embedded
 * byte arrays must equal the configured font files, and each font's character map must cover
 * exactly the expected code points. SharedResourcePointer holders of each typeface are one object
 * while any of them is alive, and the font is parsed anew once the last is gone. Fonts from the
 * holders take the asked height, and the editor's button glyphs draw visible, distinct shapes.
 */
#include "gui/FontaudioTypeface.h"
#include "gui/ForkawesomeTypeface.h"

#include "GlyphRendering.h"
#include "TrueTypeCharacterMap.h"

#include "GuiIconFontData.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
    // The forkawesome glyphs that the editor's small buttons draw, by icon index.
    const char32_t forkawesomeButtonGlyphs[] =
    {
        0xf03a, 0xf022, 0xf0cb, 0xf0ca, 0xf00b, 0xf2db, 0xf02d, 0xf02e, 0xf0d7, 0xf0c9
    };

    // The fontaudio glyphs that the editor's small buttons draw.
    const char32_t fontaudioButtonGlyphs[] = { 0xf140, 0xf16d };

    juce::File fileOfBuild (const char* path)    { return juce::File (juce::String::fromUTF8 (path)); }

    // Wraps an embedded array and its int size as a MemoryBlock, so that operator== compares both
    // the length and the bytes with a loaded file.
    juce::MemoryBlock bytesOf (const char* data, int size)    { return { data, (size_t) size }; }

    TEST (IconFontData, EmbedsTheConfiguredFontFilesUnchanged)
    {
        juce::MemoryBlock fontaudio, forkawesome;
        ASSERT_TRUE (fileOfBuild (TAMSEL_FONTAUDIO_TTF).loadFileAsData (fontaudio)) << TAMSEL_FONTAUDIO_TTF;
        ASSERT_TRUE (fileOfBuild (TAMSEL_FORKAWESOME_TTF).loadFileAsData (forkawesome)) << TAMSEL_FORKAWESOME_TTF;

        EXPECT_TRUE (bytesOf (vf_gui_fonts::fontaudio_ttf, vf_gui_fonts::fontaudio_ttfSize) == fontaudio);
        EXPECT_TRUE (bytesOf (vf_gui_fonts::forkawesome_ttf, vf_gui_fonts::forkawesome_ttfSize) == forkawesome);
    }

    TEST (IconFontData, FontaudioMapsExactlyF101ToF19B)
    {
        const auto map = readTrueTypeCharacterMap (vf_gui_fonts::fontaudio_ttf, (size_t) vf_gui_fonts::fontaudio_ttfSize);

        std::set<char32_t> expected;
        // Comparing whole sets fails on a missing code point as well as on an extra one, not just
        // on a wrong count.
        for (char32_t c = 0xf101; c <= 0xf19b; ++c)
            expected.insert (c);

        EXPECT_EQ (map.size(), (size_t) 155);
        EXPECT_EQ (map, expected);
    }

    TEST (IconFontData, ForkawesomeMapsTheSpaceAnd796IconsBetweenF000AndF35F)
    {
        const auto map = readTrueTypeCharacterMap (vf_gui_fonts::forkawesome_ttf, (size_t) vf_gui_fonts::forkawesome_ttfSize);

        // 797 entries, with one space and 796 in U+F000 to U+F35F, leave no code point anywhere
        // else.
        ASSERT_EQ (map.size(), (size_t) 797);
        EXPECT_EQ (map.count (U' '), (size_t) 1);

        size_t icons = 0;
        for (auto c : map)
            if (c >= 0xf000 && c <= 0xf35f)
                ++icons;

        EXPECT_EQ (icons, (size_t) 796);

        for (auto c : forkawesomeButtonGlyphs)
            EXPECT_EQ (map.count (c), (size_t) 1) << std::hex << (uint32_t) c;
    }

    TEST (IconTypefaces, HoldersAreSharedWhileInUse)
    {
        juce::SharedResourcePointer<vf::gui::FontaudioTypeface> fontaudioA, fontaudioB;
        juce::SharedResourcePointer<vf::gui::ForkawesomeTypeface> forkawesomeA, forkawesomeB;

        // Two pointers alive together must reach one holder, so the font is parsed once for both.
        EXPECT_EQ (&fontaudioA.get(), &fontaudioB.get());
        EXPECT_EQ (&forkawesomeA.get(), &forkawesomeB.get());
        ASSERT_NE (fontaudioA->typeface, nullptr);
        ASSERT_NE (forkawesomeA->typeface, nullptr);
        EXPECT_FALSE (fontaudioA->typeface->getName().isEmpty());
        EXPECT_FALSE (forkawesomeA->typeface->getName().isEmpty());
    }

    TEST (IconTypefaces, FontsHaveTheAskedHeight)
    {
        juce::SharedResourcePointer<vf::gui::FontaudioTypeface> fontaudio;
        juce::SharedResourcePointer<vf::gui::ForkawesomeTypeface> forkawesome;

        for (auto height : { 16.0f, 9.5f, 40.0f })
        {
            EXPECT_FLOAT_EQ (fontaudio->getFont (height).getHeight(), height);
            EXPECT_FLOAT_EQ (forkawesome->getFont (height).getHeight(), height);
        }

        EXPECT_EQ (forkawesome->getFont (16.0f).getTypefacePtr(), forkawesome->typeface);
    }

    TEST (IconTypefaces, LastUserGoneThenNextUserParsesTheFontAgain)
    {
        // Holding these Ptrs keeps the first typefaces alive after their holders go, so a new
        // typeface cannot take their address and the inequality checks below are meaningful.
        juce::Typeface::Ptr firstFontaudio, firstForkawesome, processFontaudio;

        {
            juce::SharedResourcePointer<vf::gui::FontaudioTypeface> fontaudio;
            juce::SharedResourcePointer<vf::gui::ForkawesomeTypeface> forkawesome;
            firstFontaudio = fontaudio->typeface;
            firstForkawesome = forkawesome->typeface;
            processFontaudio = fontaudio->getFont (16.0f).getTypefacePtr();
        }

        juce::SharedResourcePointer<vf::gui::FontaudioTypeface> fontaudio;
        juce::SharedResourcePointer<vf::gui::ForkawesomeTypeface> forkawesome;

        EXPECT_NE (fontaudio->typeface, firstFontaudio);
        EXPECT_NE (forkawesome->typeface, firstForkawesome);
        // Unlike fontaudio below, forkawesome's font follows its holder's current typeface.
        EXPECT_EQ (forkawesome->getFont (16.0f).getTypefacePtr(), forkawesome->typeface);

        // the process-wide fontaudio font keeps the typeface it was first made from
        ASSERT_NE (processFontaudio, nullptr);
        EXPECT_NE (processFontaudio, fontaudio->typeface);
        EXPECT_EQ (fontaudio->getFont (16.0f).getTypefacePtr(), processFontaudio);
    }

    TEST (IconTypefaces, ButtonGlyphsDrawAndDifferFromEachOther)
    {
        juce::SharedResourcePointer<vf::gui::FontaudioTypeface> fontaudio;
        juce::SharedResourcePointer<vf::gui::ForkawesomeTypeface> forkawesome;

        std::vector<juce::Image> drawn;

        for (auto c : fontaudioButtonGlyphs)
            drawn.push_back (drawGlyphs (fontaudio->getFont (16.0f), juce::String::charToString ((juce::juce_wchar) c), 20, 20));

        for (auto c : forkawesomeButtonGlyphs)
            drawn.push_back (drawGlyphs (forkawesome->getFont (16.0f), juce::String::charToString ((juce::juce_wchar) c), 20, 20));

        for (size_t i = 0; i < drawn.size(); ++i)
        {
            // More than 10 inked pixels shows a real shape rather than an empty or nearly empty
            // drawing.
            EXPECT_GT (countInkedPixels (drawn[i]), 10) << "glyph " << i;

            // Each pair is compared once: the 12 images give 12 × 11 / 2 = 66 comparisons.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (sameAlpha (drawn[i], drawn[j])) << "glyphs " << j << " and " << i;
        }
    }

    TEST (IconTypefaces, EveryFontaudioGlyphHasAnOutline)
    {
        juce::SharedResourcePointer<vf::gui::FontaudioTypeface> fontaudio;

        // These are the same 155 code points as in the character map test.
        for (int c = 0xf101; c <= 0xf19b; ++c)
        {
            juce::Path outline;
            fontaudio->typeface->getOutlineForGlyph (c, outline);
            EXPECT_FALSE (outline.isEmpty()) << std::hex << c;
        }
    }
}
