// libFuzzer target: arbitrary bytes as the image file that an "img" element names, read the way
// the library reads it (a regular file within the size limit, its declared size checked, then
// decoded by the framework's decoders with the patched libpng, libjpeg and GIF loader).
//
// Beyond not crashing, hanging or exhausting memory, it checks that
//  - the size that the header reader finds is the size of every image the decoders make of the
//    bytes;
//  - an image shown by the element has the size of the image the bytes decode to, and is shown
//    only when its declared size is within the pixel limit;
//  - any other file gives the warning of a missing one and no image.

#include "FuzzSupport.h"

#include "tests/support/GuiTestSupport.h"

#include "gui/ImageHeader.h"

#include <cstdint>

namespace
{
using FuzzSupport::check;

/** A folder of the run's own for the image files, removed when the process ends. */
const juce::File& folder()
{
    static const juce::TemporaryFile temporary ("image-fuzzer");
    static const bool made = temporary.getFile().createDirectory().wasOk();
    check (made, "a folder for the image files");
    return temporary.getFile();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::processor();
    juce::Desktop::getInstance();
    folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto declared = vf::gui::ImageHeader::declaredSize (data, size);
    const bool withinLimit = declared.has_value() && declared->pixels() > 0
                          && declared->pixels() <= (juce::uint64) vf::gui::Interface::maxImagePixels;

    // The decoders alone, only within the limit: beyond it they would ask for the memory of
    // every pixel declared.
    juce::Image decoded;

    if (withinLimit)
    {
        decoded = juce::ImageFileFormat::loadFrom (data, size);

        if (decoded.isValid())
            check ((juce::uint32) decoded.getWidth() == declared->width && (juce::uint32) decoded.getHeight() == declared->height,
                   "the decoded image has the declared size");
    }

    // Through an "img" element. A new name for every input: the image cache keeps each image
    // under its file's path.
    static int inputs = 0;
    const auto picture = folder().getChildFile ("picture-" + juce::String (++inputs));
    check (picture.replaceWithData (data, size), "the image file is written");

    {
        GuiTest::InspectableInterface interface;
        interface.loadFromMemory (("<gui width='100' height='100'><img id='e' src='" + picture.getFullPathName() + "'/></gui>").toRawUTF8());

        auto* component = dynamic_cast<juce::ImageComponent*> (interface.findComponentById (&interface, "e"));
        check (component != nullptr, "the element is built");
        const auto shown = component->getImage();

        if (shown.isValid())
        {
            check (withinLimit && decoded.isValid(), "only an image within the limit that decodes is shown");
            // Only the size: the GIF decoder leaves the pixels that damaged data did not reach
            // as the allocator gave them.
            check (shown.getBounds() == decoded.getBounds(), "the shown image has the decoded size");
        }
        else
        {
            check (! (withinLimit && decoded.isValid()), "an image within the limit that decodes is shown");
            check (interface.hasOnlyMessage (0, "Unknown image source: " + picture.getFullPathName()), "a file without an image counts as missing");
        }

        interface.clear();
    }

    picture.deleteFile();
    juce::ImageCache::releaseUnusedImages();
    return 0;
}
