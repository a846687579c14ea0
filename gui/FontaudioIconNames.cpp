/*
 * Maps fontaudio icon names to one-character strings holding their glyph code points, and fills
 * the map on the first lookup. The name array's order fixes each code point: the i-th name gets
 * U+F101 plus i, so "adsr", second in the array, gets U+F102. A lookup copies the name into a
 * juce::String and answers with a reference, either into the map or to the shared emptyGlyph.
 */
#include "gui/FontaudioIconNames.h"

#include <iterator>

namespace vf::gui
{

// Empty until fillIconGlyphMap runs; a size of 0 is what triggers the fill.
juce::HashMap<juce::String, juce::String> iconGlyphMap;
// Kept as a named object so that an unknown name can still be answered by reference.
const juce::String emptyGlyph;

namespace
{
    // The fontaudio icons in the order of the font's glyphs: the i-th name is U+F101 + i.
    constexpr juce::juce_wchar firstIconCodePoint = 0xf101;

    constexpr const char* fontaudioIconNames[] =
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

    // the font's glyphs run from U+F101 to U+F19B without a gap
    static_assert (std::size (fontaudioIconNames) == 0xf19b - 0xf101 + 1);

    void fillIconGlyphMap()
    {
        auto codePoint = firstIconCodePoint;

        // codePoint++ hands each name the next code point, so the last of the 155 names gets
        // U+F19B.
        for (auto* iconName : fontaudioIconNames)
            iconGlyphMap.set (iconName, juce::String::charToString (codePoint++));
    }
}

const juce::String& buildFontaudioNameTable (juce::StringRef name)
{
    if (iconGlyphMap.size() == 0)
        fillIconGlyphMap();

    // The map is keyed by juce::String, so the view is copied once.
    const juce::String key (name);

    // Checked first because HashMap::getReference adds a default value for a missing key, which
    // would grow the table with every unknown name.
    if (! iconGlyphMap.contains (key))
        return emptyGlyph;

    return iconGlyphMap.getReference (key);
}

} // namespace vf::gui
