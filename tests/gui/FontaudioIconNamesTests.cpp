#include "gui/FontaudioIconNames.h"

#include <gtest/gtest.h>

namespace
{
    // Every icon of the fontaudio font, in the order of its glyphs from U+F101.
    const char* const iconNamesInGlyphOrder[] =
    {
        "adr", "adsr", "ahdsr", "ar", "armrecording", "arpchord", "arpdown", "arpdownandup",
        "arpdownup", "arpplayorder", "arprandom", "arpup", "arpupandown", "arpupdown", "arrowsHorz",
        "arrowsVert", "automation2p", "automation3p", "automation4p", "backward", "bluetooth",
        "caretDown", "caretLeft", "caretRight", "caretUp", "close", "copy", "cpu", "cutter",
        "digitalColon", "digitalDot", "digital0", "digital1", "digital2", "digital3", "digital4",
        "digital5", "digital6", "digital7", "digital8", "digital9", "diskio", "drumpad", "duplicate",
        "eraser", "ffwd", "filterBandpass", "filterBell", "filterBypass", "filterHighpass",
        "filterLowpass", "filterNotch", "filterRezHighpass", "filterRezLowpass", "filterShelvingHi",
        "filterShelvingLo", "foldback", "forward", "hExpand", "hardclip", "hardclipcurve",
        "headphones", "keyboard", "lock", "logoAax", "logoAbletonlink", "logoAu", "logoAudacity",
        "logoAudiobus", "logoCubase", "logoFl", "logoJuce", "logoLadspa", "logoLive", "logoLv2",
        "logoProtools", "logoRackext", "logoReaper", "logoReason", "logoRewire", "logoStudioone",
        "logoTracktion", "logoVst", "logoWaveform", "loop", "metronome", "microphone", "midiplug",
        "modrandom", "modsawdown", "modsawup", "modsh", "modsine", "modsquare", "modtri",
        "modularplug", "mono", "mute", "next", "open", "paste", "pause", "pen", "phase", "play",
        "pointer", "powerswitch", "presetA", "presetAb", "presetB", "presetBa", "prev", "punchIn",
        "punchOut", "ram", "random1dice", "random2dice", "record", "redo", "repeatOne", "repeat",
        "rew", "roundswitchOff", "roundswitchOn", "save", "saveas", "scissors", "shuffle",
        "sliderRound1", "sliderRound2", "sliderRound3", "sliderhandle1", "sliderhandle2", "softclip",
        "softclipcurve", "solo", "speaker", "squareswitchOff", "squareswitchOn", "stereo", "stop",
        "thunderbolt", "timeselect", "undo", "unlock", "usb", "vExpand", "vroundswitchOff",
        "vroundswitchOn", "vsquareswitchOff", "vsquareswitchOn", "waveform", "xlrplug", "zoomin",
        "zoomout"
    };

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
        EXPECT_EQ (glyph.getNumBytesAsUTF8(), (size_t) 3);
    }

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

    INSTANTIATE_TEST_SUITE_P (FontaudioIconNames, IconGlyphMiss, ::testing::Values (
        "Lock", "LOCK", "lock ", " lock", "", "zoomOut", "repeatone", "f140", "digital10"));

    TEST (FontaudioIconNames, EveryNameInOrderFromF101WithoutAGap)
    {
        juce::juce_wchar expected = 0xf101;

        for (auto* name : iconNamesInGlyphOrder)
        {
            const auto& glyph = vf::gui::buildFontaudioNameTable (name);
            EXPECT_EQ (glyph, juce::String::charToString (expected)) << name;
            ++expected;
        }

        EXPECT_EQ (expected - 1, (juce::juce_wchar) 0xf19b);
    }

    TEST (FontaudioIconNames, TableHolds155EntriesAfterHitsAndMisses)
    {
        vf::gui::buildFontaudioNameTable ("lock");
        EXPECT_EQ (vf::gui::iconGlyphMap.size(), 155);

        for (auto* name : { "lock", "adr", "Lock", "lock ", "", "no such icon", "zoomout" })
            vf::gui::buildFontaudioNameTable (name);

        EXPECT_EQ (vf::gui::iconGlyphMap.size(), 155);
        EXPECT_FALSE (vf::gui::iconGlyphMap.contains ("Lock"));
        EXPECT_FALSE (vf::gui::iconGlyphMap.contains (""));
    }

    TEST (FontaudioIconNames, LookupsAnswerTheStoredGlyphText)
    {
        const auto& first = vf::gui::buildFontaudioNameTable ("lock");
        vf::gui::buildFontaudioNameTable ("unlock");
        const auto& second = vf::gui::buildFontaudioNameTable ("lock");

        EXPECT_EQ (&first, &second);
        EXPECT_EQ (first, juce::String::charToString (0xf140));
    }
}
