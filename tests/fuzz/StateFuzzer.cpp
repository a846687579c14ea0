// libFuzzer target: arbitrary bytes handed to the processor as a saved state.
//
// Beyond not crashing, hanging or exhausting memory, it checks that
//  - whatever the reader accepts, the framework's own reader reads to the same tree;
//  - no parameter ends up outside 0..1 or NaN, whatever the bytes said;
//  - the state saved afterwards reads back as a complete tree.

#include "engine/FerrinAudioProcessor.h"
#include "engine/StateBlobReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using FuzzSupport::check;
using FuzzSupport::processor;

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();

    // Compared as written bytes rather than with isEquivalentTo, which never finds a NaN equal.
    if (StateBlobReader::holdsCompleteTree (data, size))
        check (bytesOf (StateBlobReader::read (data, size)) == bytesOf (juce::ValueTree::readFromData (data, size)),
               "the framework reads the same tree");

    p.setStateInformation (data, (int) std::min (size, (size_t) 0x7fffffff));

    for (auto* parameter : p.getParameters())
    {
        const auto value = parameter->getValue();

        if (std::getenv ("STATE_FUZZER_VERBOSE") != nullptr)
            std::fprintf (stderr, "%s = %g\n", parameter->getName (100).toRawUTF8(), (double) value);

        check (! std::isnan (value) && value >= 0.0f && value <= 1.0f, "parameter within 0..1");
    }

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    check (StateBlobReader::holdsCompleteTree (saved.getData(), saved.getSize()), "saved state reads back");
    return 0;
}
