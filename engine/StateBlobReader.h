#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

/**
    Reads a tree in the framework's binary value-tree form from bytes that arrive from outside
    (host projects, preset files), without trusting them.

    juce::ValueTree::readFromData believes the counts inside the data: a forged child count or
    binary length makes it reserve gigabytes, a forged array count makes it loop for billions of
    elements, deep nesting exhausts the stack, and data that ends early yields a half-read tree.
    This reader first walks the bytes with the same grammar and checks every count against the
    bytes that remain, and only then lets the framework build the tree. Anything that is not one
    complete, well-formed tree gives an invalid tree.
*/
class StateBlobReader
{
public:
    /** Trees and arrays nested deeper than this are refused. */
    static constexpr int maxNestingDepth = 64;

    /** True when the bytes start with one complete, well-formed tree (trailing bytes are fine). */
    static bool holdsCompleteTree (const void* data, size_t numBytes);

    /** The tree the bytes start with, or an invalid tree when holdsCompleteTree is false. */
    static juce::ValueTree read (const void* data, size_t numBytes);
};

/**
    The framework's VST3 wrapper reads its own private state (the bypass it adds, stored after the
    plug-in's state) with this function: StateBlobReader::read under a name the wrapper declares.
    The wrapper is compiled from the framework's sources patched by the build
    (cmake/juce-patches/0001-vst3-wrapper-bounded-private-state.patch), which declare it again at
    global scope with the same signature; the plug-in module links this definition.
*/
juce::ValueTree tamselReadBoundedValueTree (const void* data, size_t numBytes);
