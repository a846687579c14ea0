/*
 * Checks the embedded binary resources and what they contain. BinaryData::getNamedResource must
 * find each resource by its name hash and return the exact bytes of the matching file under
 * TAMSEL_RESOURCES_DIR, followed by a zero byte. Unknown names must give null and size 0. The XML
 * template is checked for its byte format, its indentation, and the widgets it declares. The
 * header image is checked through its PNG header and its pixels. The fonts are checked by parsing
 * them as typefaces, reading their character maps, and drawing them with the glyph helpers.
 */
#include "BinaryData.h"

#include "GlyphRendering.h"
#include "TrueTypeCharacterMap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // The resource-name hash: h = 31 * h + each byte read as signed, in unsigned 32-bit arithmetic.
    uint32_t resourceNameHash (const char* name)
    {
        // Example: "a" gives 97, and "ab" gives 31 * 97 + 98 = 3105. Overflow wraps modulo 2^32,
        // which is defined for unsigned arithmetic.
        uint32_t h = 0;

        for (auto* p = name; *p != 0; ++p)
            h = 31u * h + (uint32_t) (int32_t) (signed char) *p;

        return h;
    }

    juce::MemoryBlock fileBytes (const char* fileName)
    {
        juce::MemoryBlock block;
        // A missing file leaves the block empty, and the size check in the test rejects that case.
        juce::File (TAMSEL_RESOURCES_DIR).getChildFile (fileName).loadFileAsData (block);
        return block;
    }

    // One resource: its lookup name, the source file it was built from, and the expected hash of
    // the name.
    struct ResourceCase
    {
        const char* resourceName;
        const char* fileName;
        uint32_t hash;
    };

    class NamedResource : public ::testing::TestWithParam<ResourceCase> {};

    TEST_P (NamedResource, NameHasItsHashAndGivesTheWholeFile)
    {
        const auto& resource = GetParam();
        EXPECT_EQ (resourceNameHash (resource.resourceName), resource.hash);

        const auto expected = fileBytes (resource.fileName);
        ASSERT_GT (expected.getSize(), (size_t) 0) << resource.fileName;

        // Starts at -1 so the test can see that the lookup wrote the size.
        int size = -1;
        const char* data = BinaryData::getNamedResource (resource.resourceName, size);

        ASSERT_NE (data, nullptr);
        ASSERT_EQ ((size_t) size, expected.getSize());
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0);
        // Reads the byte just past the reported size. The expectation is that every resource
        // carries one extra zero byte there.
        EXPECT_EQ (data[size], 0) << "each resource is followed by a zero byte";
    }

    INSTANTIATE_TEST_SUITE_P (EmbeddedResources, NamedResource, ::testing::Values (
        ResourceCase { "interface_xml",     "interface.xml",      0x1ec72811 },
        ResourceCase { "BankGothic_ttf",    "BankGothic.ttf",     0x77270119 },
        ResourceCase { "RobotoRegular_ttf", "Roboto-Regular.ttf", 0x93fe9a1e },
        ResourceCase { "RobotoBold_ttf",    "Roboto-Bold.ttf",    0xb5d35fb1 },
        ResourceCase { "Header_png",        "Header.png",         0xecb59197 }),
        [] (const ::testing::TestParamInfo<ResourceCase>& param) { return std::string (param.param.resourceName); });

    // The named lookup must return the same pointer as the directly declared array, and the size
    // from the named lookup of interface_xml must equal its size constant.
    TEST (EmbeddedResources, DirectArraysAreTheNamedOnes)
    {
        int size = 0;
        EXPECT_EQ (BinaryData::getNamedResource ("interface_xml", size), BinaryData::interface_xml);
        EXPECT_EQ (size, BinaryData::interface_xmlSize);
        EXPECT_EQ (BinaryData::getNamedResource ("RobotoRegular_ttf", size), BinaryData::RobotoRegular_ttf);
        EXPECT_EQ (BinaryData::getNamedResource ("RobotoBold_ttf", size), BinaryData::RobotoBold_ttf);
        EXPECT_EQ (BinaryData::getNamedResource ("BankGothic_ttf", size), BinaryData::BankGothic_ttf);
        EXPECT_EQ (BinaryData::getNamedResource ("Header_png", size), BinaryData::Header_png);
    }

    class MissingResource : public ::testing::TestWithParam<const char*> {};

    TEST_P (MissingResource, GivesNullAndSizeZero)
    {
        // Starts at -1 so a miss is seen to reset the size to 0, not merely leave it alone.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (GetParam(), size), nullptr);
        EXPECT_EQ (size, 0);
    }

    // Covers null, empty, source file names with dots, case variants, a trailing space, and a name
    // that was never embedded.
    INSTANTIATE_TEST_SUITE_P (EmbeddedResources, MissingResource, ::testing::Values (
        nullptr, "", "Header.png", "interface.xml", "Roboto-Regular.ttf", "INTERFACE_XML",
        "Interface_xml", "header_png", "robotoregular_ttf", "BankGothic_ttf ", "fontaudio_ttf"));

    TEST (EmbeddedResources, NamesAreMatchedByTheirHashAlone)
    {
        // Raising one byte by 1 and lowering the next by 31 keeps the hash.
        const char* collidingName = "interface_xnM";
        ASSERT_EQ (resourceNameHash (collidingName), resourceNameHash ("interface_xml"));

        int size = 0;
        // The colliding name returns interface_xml. Worked example: 'm' to 'n' adds 1 at one
        // position, which contributes 31 once the next byte is folded in. 'l' (108) to 'M' (77)
        // subtracts 31 at that next byte. The net change is 0, so no full-name comparison follows
        // the hash match.
        EXPECT_EQ (BinaryData::getNamedResource (collidingName, size), BinaryData::interface_xml);
        EXPECT_EQ (size, BinaryData::interface_xmlSize);
    }

    //==============================================================================
    juce::String templateText()
    {
        // Decodes with the explicit size, so the result does not depend on the trailing zero byte.
        return juce::String::fromUTF8 (BinaryData::interface_xml, BinaryData::interface_xmlSize);
    }

    TEST (EmbeddedTemplate, IsPlainAsciiWithCrLfLinesAndTabIndents)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::interface_xml);
        const auto size = BinaryData::interface_xmlSize;

        // At least three bytes, so the final bytes[size - 2] and bytes[size - 1] reads stay in
        // range.
        ASSERT_GT (size, 2);
        EXPECT_EQ (bytes[0], '<') << "no byte-order mark";

        for (int i = 0; i < size; ++i)
        {
            // Every byte must be ASCII and either printable or tab, CR or LF. Each LF needs a CR
            // before it and each CR an LF after it, so only CRLF line ends pass.
            ASSERT_LT (bytes[i], 0x80) << "at byte " << i;
            ASSERT_TRUE (bytes[i] >= 0x20 || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n') << "at byte " << i;

            if (bytes[i] == '\n')
            {
                ASSERT_TRUE (i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
            }

            if (bytes[i] == '\r')
            {
                ASSERT_TRUE (i + 1 < size && bytes[i + 1] == '\n') << "lone CR at byte " << i;
            }
        }

        EXPECT_EQ (bytes[size - 2], '\r');
        EXPECT_EQ (bytes[size - 1], '\n');
    }

    // Closing tags lower the depth before the indent check, so "</x>" lines up with its opener.
    // Opening tags raise it afterward. Example: "<gui>" at 0 gives depth 1, a nested "\t<row>"
    // gives 2, a "\t\t<knob/>" leaves it at 2, and "\t</row>" drops to 1 with indent 1.
    TEST (EmbeddedTemplate, IndentsOneTabPerNestingLevel)
    {
        juce::StringArray lines;
        lines.addLines (templateText());
        // The text ends in CRLF, so splitting leaves an empty last element that is not a real
        // line.
        lines.removeRange (lines.size() - 1, 1); // after the last line's end

        int depth = 0;
        int blankLines = 0;

        for (const auto& line : lines)
        {
            if (line.isEmpty())
            {
                ++blankLines;
                continue;
            }

            const auto content = line.trimStart();
            const auto indent = line.length() - content.length();

            // The indent may hold only tabs, and it must be exactly the current depth.
            ASSERT_TRUE (line.substring (0, indent).containsOnly ("\t")) << line;
            ASSERT_FALSE (content.endsWithChar (' ') || content.endsWithChar ('\t')) << line;

            if (content.startsWith ("</"))
                --depth;

            EXPECT_EQ (indent, depth) << line;

            // A line opens an element only if it starts a tag that is not a closing tag, a
            // comment, self-closing, or closed on the same line, as in "<label>x</label>".
            const bool opensElement = content.startsWithChar ('<') && ! content.startsWith ("</")
                                      && ! content.startsWith ("<!--") && ! content.endsWith ("/>")
                                      && ! content.contains ("</");
            if (opensElement)
                ++depth;
        }

        // Every opened element must be closed by the end.
        EXPECT_EQ (depth, 0);
        EXPECT_GT (blankLines, 0) << "groups are set apart by blank lines";
    }

    // Counts the element itself plus all its descendants, recursively. An empty requiredAttribute
    // accepts any element with the tag; otherwise the attribute must be present, as with labels
    // that carry "param".
    int countElements (const juce::XmlElement& element, const juce::String& tag, const juce::String& requiredAttribute = {})
    {
        int count = (element.hasTagName (tag) && (requiredAttribute.isEmpty() || element.hasAttribute (requiredAttribute))) ? 1 : 0;

        for (auto* child : element.getChildIterator())
            count += countElements (*child, tag, requiredAttribute);

        return count;
    }

    // Depth-first, parent before children, returning the first element whose attribute equals the
    // value, or nullptr if none does.
    const juce::XmlElement* findWithAttribute (const juce::XmlElement& element, const juce::String& name, const juce::String& value)
    {
        if (element.getStringAttribute (name) == value)
            return &element;

        for (auto* child : element.getChildIterator())
            if (auto* found = findWithAttribute (*child, name, value))
                return found;

        return nullptr;
    }

    TEST (EmbeddedTemplate, HoldsTheEditorsWidgets)
    {
        const auto text = templateText();
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);

        EXPECT_TRUE (xml->hasTagName ("gui"));
        EXPECT_EQ (xml->getIntAttribute ("width"), 540);
        EXPECT_EQ (xml->getIntAttribute ("height"), 380);
        EXPECT_EQ (xml->getStringAttribute ("livereload"), "true");
        // The root holds exactly one child element and no "colors" child.
        EXPECT_EQ (xml->getNumChildElements(), 1);
        EXPECT_EQ (xml->getChildByName ("colors"), nullptr);

        EXPECT_EQ (countElements (*xml, "meter"), 3);
        EXPECT_EQ (countElements (*xml, "led"), 1);
        EXPECT_EQ (countElements (*xml, "switch"), 1);
        EXPECT_EQ (countElements (*xml, "smallbutton"), 1);
        EXPECT_EQ (countElements (*xml, "smalltoggle"), 1);
        EXPECT_EQ (countElements (*xml, "knob"), 7);
        EXPECT_EQ (countElements (*xml, "label", "param"), 7);
        EXPECT_EQ (countElements (*xml, "toggle"), 4);
        EXPECT_EQ (countElements (*xml, "img"), 1);

        for (auto* id : { "presets", "meter-low", "meter-mid", "meter-high", "led-clipped" })
            EXPECT_NE (findWithAttribute (*xml, "id", id), nullptr) << id;

        for (auto* param : { "range", "hardknee", "attack", "release", "multiband", "crossover-lock", "crossover-low",
                             "crossover-high", "dc-offset-pre", "dc-offset-post", "limiter", "mix", "gain" })
            EXPECT_NE (findWithAttribute (*xml, "param", param), nullptr) << param;

        auto* title = findWithAttribute (*xml, "font", "Bank Gothic");
        ASSERT_NE (title, nullptr);
        EXPECT_EQ (title->getAllSubText(), "TAMSEL COMPRESSOR");
        EXPECT_EQ (title->getIntAttribute ("fontsize"), 30);

        auto* image = findWithAttribute (*xml, "src", "Header.png");
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getStringAttribute ("placement"), "centered");

        auto* presets = findWithAttribute (*xml, "id", "presets");
        ASSERT_NE (presets, nullptr);
        EXPECT_EQ (presets->getStringAttribute ("icons"), "forkawesome");
        EXPECT_EQ (presets->getStringAttribute ("icon"), "9");

        // Checked on the raw text rather than the parsed tree, so the template placeholder and the
        // comments are matched exactly as written.
        EXPECT_TRUE (text.contains ("<label>{{ version }}</label>"));
        EXPECT_TRUE (text.contains ("<label alpha=\"0.3\">Vellum Forge</label>"));

        for (auto* comment : { "Header", "Presets button", "Middle content", "Main settings", "Range", "Hard knee",
                               "Attack & Release", "Multiband", "Toggle", "Crossover lock", "Crossover frequencies",
                               "Meters", "Bottom", "DC Filters", "Limiter, clipper", "Output gain" })
            EXPECT_TRUE (text.contains ("<!-- " + juce::String (comment) + " -->")) << comment;
    }

    //==============================================================================
    TEST (EmbeddedHeaderImage, Is416By149RgbaWithTransparentBackgroundAndWhiteArt)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::Header_png);
        // More than 33 bytes: the 8-byte signature, then the IHDR length at 8, type at 12, width
        // at 16, height at 20, bit depth at 24, colour type at 25, and interlace method at 28.
        ASSERT_GT (BinaryData::Header_pngSize, 33);

        // IHDR, always the first chunk: bit depth 8, colour type 6 (RGBA), not interlaced
        EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
        EXPECT_EQ (bytes[24], 8);
        EXPECT_EQ (bytes[25], 6);
        EXPECT_EQ (bytes[28], 0);

        const auto image = juce::ImageFileFormat::loadFrom (BinaryData::Header_png, (size_t) BinaryData::Header_pngSize);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 416);
        EXPECT_EQ (image.getHeight(), 149);
        // The pixel checks below count on the decoded image keeping its alpha channel.
        EXPECT_TRUE (image.hasAlphaChannel());

        int transparent = 0, opaque = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                if (pixel.getAlpha() == 0)
                    ++transparent;

                // Only fully opaque pixels must be pure white. Partly transparent edge pixels may
                // take any colour.
                if (pixel.getAlpha() == 255)
                {
                    ++opaque;
                    EXPECT_EQ (pixel.getARGB(), 0xffffffffu) << x << ", " << y;
                }
            }
        }

        // 416 * 149 = 61984 pixels, so more than 30992 must be fully transparent and more than
        // 3099 fully opaque.
        const int pixels = image.getWidth() * image.getHeight();
        EXPECT_GT (transparent, pixels / 2) << "mostly background";
        EXPECT_GT (opaque, pixels / 20) << "line art";
    }

    //==============================================================================
    struct EmbeddedFontCase
    {
        const char* resourceName;
        const char* family;
        const char* style;
        const char* drawnText;
    };

    class EmbeddedFont : public ::testing::TestWithParam<EmbeddedFontCase> {};

    TEST_P (EmbeddedFont, ParsesAndMapsTheCharactersItDraws)
    {
        const auto& font = GetParam();

        int size = 0;
        const auto* data = BinaryData::getNamedResource (font.resourceName, size);
        ASSERT_NE (data, nullptr);

        const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), font.family);
        EXPECT_EQ (typeface->getStyle(), font.style);

        // The character map is read straight from the font bytes, separately from the typeface
        // loader.
        const auto map = readTrueTypeCharacterMap (data, (size_t) size);
        const auto text = juce::String (font.drawnText);

        // Iterating a juce::String yields whole code points, so each character is looked up by its
        // code point.
        for (auto c : text)
            EXPECT_EQ (map.count ((char32_t) c), (size_t) 1) << "U+" << std::hex << (uint32_t) c;

        // More than 200 inked pixels in a 420 by 40 image shows that the glyphs actually render,
        // not merely that they are mapped.
        EXPECT_GT (countInkedPixels (drawGlyphs (juce::Font (typeface).withHeight (30.0f), text, 420, 40)), 200);
    }

    // The two text-face cases cover every printable ASCII character, from space through '~'.
    INSTANTIATE_TEST_SUITE_P (EmbeddedResources, EmbeddedFont, ::testing::Values (
        EmbeddedFontCase { "BankGothic_ttf", "Michroma", "Regular", "TAMSEL COMPRESSOR" },
        EmbeddedFontCase { "RobotoRegular_ttf", "Roboto", "Regular",
                           " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" },
        EmbeddedFontCase { "RobotoBold_ttf", "Roboto", "Bold",
                           " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" }),
        [] (const ::testing::TestParamInfo<EmbeddedFontCase>& param) { return std::string (param.param.resourceName); });

    // Each capital is drawn alone in a 40 by 40 image. Each must show more than 20 inked pixels,
    // and no two may have the same alpha image (55 pairs for 11 letters). This rules out one
    // shared shape standing in for different letters.
    TEST (EmbeddedFonts, TitleCapitalsAreDistinctShapesInTheTitleFace)
    {
        const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::BankGothic_ttf,
                                                                       (size_t) BinaryData::BankGothic_ttfSize);
        const auto font = juce::Font (typeface).withHeight (30.0f);
        const juce::String capitals ("ACEILMOPRST");

        std::vector<juce::Image> drawn;
        for (auto c : capitals)
            drawn.push_back (drawGlyphs (font, juce::String::charToString (c), 40, 40));

        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_GT (countInkedPixels (drawn[i]), 20) << (char) capitals[(int) i];

            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (sameAlpha (drawn[i], drawn[j])) << (char) capitals[(int) j] << " and " << (char) capitals[(int) i];
        }
    }
}
