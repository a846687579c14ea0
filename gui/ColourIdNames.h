#pragma once

#include <juce_core/juce_core.h>

namespace vf::gui
{

/** Colour-ID name ("TextButton::buttonColourId") to the framework's colour ID.

    Empty at load. The first lookup adds the framework's names; widgets of the library add
    their own through registerColourName(). Names match whole and exactly, letter case included.
*/
extern juce::HashMap<juce::String, int> colourIdMap;

/** The colour ID stored under the name, or 0 when the name is no colour-ID name.
    Adds the framework's names on the first call of the process. Message thread only.
*/
int colourIdFromName (juce::StringRef name);

/** Stores the colour ID under the name, creating the entry or overwriting its value. */
void registerColourName (juce::StringRef name, int colourId);

/** Stores each of the framework's colour-ID names with its ID. Called by colourIdFromName(). */
void buildColourIdTable();

} // namespace vf::gui
