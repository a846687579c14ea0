/*
 * Keeps one process-wide map from exact names to typefaces, created on first use by getInstance().
 * addFromMemory checks the name first, then probes the data with a short-lived FreeType library of
 * its own, and only then lets the framework build the typeface. The destructor clears the static
 * pointer only when it is the registered list, so the next getInstance() builds a fresh one.
 */
#include "gui/TypefaceList.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <limits>

namespace vf::gui
{

namespace
{
    // The framework's typeface made from memory dereferences a face that FreeType could not open,
    // and one without any character map: such data is turned away before it gets there.
    bool isReadableFont (const void* data, size_t size)
    {
        // FreeType takes the size as an FT_Long, so a size that type cannot hold is refused along
        // with null or empty data.
        if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<FT_Long>::max())
            return false;

        FT_Library library = nullptr;

        if (FT_Init_FreeType (&library) != 0)
            return false;

        FT_Face face = nullptr;
        // The face is opened only to be checked, and it counts as readable only when it has at
        // least one character map.
        const bool readable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0
                                && face->num_charmaps > 0;

        // Only a face that was opened is released, and it is released before the library it
        // belongs to.
        if (face != nullptr)
            FT_Done_Face (face);

        FT_Done_FreeType (library);
        return readable;
    }
}

TypefaceList* TypefaceList::instance = nullptr;

TypefaceList::~TypefaceList()
{
    typefaces.clear();

    if (instance == this)
        instance = nullptr;
}

TypefaceList* TypefaceList::getInstance()
{
    if (instance == nullptr)
        instance = new TypefaceList();

    return instance;
}

void TypefaceList::addFromMemory (juce::StringRef name, const void* data, size_t size)
{
    const juce::String key (name);

    // The name is checked first, so data under a taken name is never probed at all.
    if (typefaces.contains (key) || ! isReadableFont (data, size))
        return;

    // The framework may still give no typeface; then nothing is stored and the name stays free.
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, size))
        typefaces.set (key, typeface);
}

juce::Typeface::Ptr TypefaceList::find (juce::StringRef name) const
{
    // A missing name gives a default, null Ptr and adds no entry.
    return typefaces[juce::String (name)];
}

void TypefaceList::add (juce::StringRef name, const juce::Typeface::Ptr& typeface)
{
    typefaces.set (juce::String (name), typeface);
}

bool TypefaceList::contains (juce::StringRef name) const
{
    return typefaces.contains (juce::String (name));
}

} // namespace vf::gui
