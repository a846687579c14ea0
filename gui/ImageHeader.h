#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vf::gui
{
/**
    Reads the pixel size that an image file's header declares, from the file's bytes, without
    decoding anything: the width and height with which the framework's decoder for the file
    would make its image, all at once, before it decodes a single pixel. So a small file that
    declares a huge image can be refused before it takes the memory.

    The format is chosen from the first bytes as juce::ImageFileFormat::loadFrom chooses its
    decoder (PNG, then JPEG, then GIF), and the header is read as that decoder reads it: a
    PNG's IHDR chunk, which must come first; a JPEG's first frame header (SOFn), found by
    stepping over the markers and segments before it as libjpeg does; a GIF's first image
    descriptor, found by stepping over the colour tables and extension blocks before it as the
    framework's GIF decoder does. Bytes that no decoder would make an image from give no size.

    Looks at each byte at most once and never outside the bytes given. Any thread; allocates
    nothing.
*/
class ImageHeader
{
public:
    /** A declared width and height, as the file states them. */
    struct Size
    {
        juce::uint32 width = 0;
        juce::uint32 height = 0;

        /** The number of pixels, which cannot overflow. */
        juce::uint64 pixels() const noexcept { return (juce::uint64) width * height; }
    };

    /** The size that the header declares, or nothing when the bytes hold no header of a format
        the framework decodes, or end before its size. */
    static std::optional<Size> declaredSize (const void* data, size_t numBytes) noexcept;
};
} // namespace vf::gui
