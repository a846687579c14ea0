#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace vf::gui
{

/**
    The process-wide registry of typefaces by name.

    The editor fills it from font data in memory; a template's `font` attribute and the
    interface's default typeface look names up in it. Names match exactly, letter case
    included. The framework deletes the list at shutdown; the next getInstance() then makes
    a new, empty one.

    Message thread only.
*/
class TypefaceList : public juce::DeletedAtShutdown
{
public:
    ~TypefaceList() override;

    /** The list, created empty on first use and again after the framework deleted it. */
    static TypefaceList* getInstance();

    /** Parses the font data into a typeface stored under the name, unless the name is already
        taken: the first typeface under a name stays and the data is then not read.
        Null or empty data, or data that is no font, stores nothing.
    */
    void addFromMemory (juce::StringRef name, const void* data, size_t size);

    /** The typeface stored under the name, or null. */
    juce::Typeface::Ptr find (juce::StringRef name) const;

    /** Stores the typeface under the name, replacing one that is there. A null typeface is stored
        too: the name is then taken, and find() answers null for it.
    */
    void add (juce::StringRef name, const juce::Typeface::Ptr& typeface);

    /** Whether the name has an entry (which add() may have given a null typeface). */
    bool contains (juce::StringRef name) const;

private:
    TypefaceList() = default;

    juce::HashMap<juce::String, juce::Typeface::Ptr> typefaces;

    static TypefaceList* instance;

    JUCE_DECLARE_NON_COPYABLE (TypefaceList)
};

} // namespace vf::gui
