#pragma once

#include "engine/FerrinAudioProcessor.h"

#include <cstdio>
#include <cstdlib>

/** What the fuzz targets share: one processor for the whole run, and checks that stop it. */
namespace FuzzSupport
{
/** Created on first use and kept until the process ends: tearing the framework down from static
    destructors, after libFuzzer has started exiting, is not worth the trouble. */
inline FerrinAudioProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new FerrinAudioProcessor();
    juce::ignoreUnused (juce);
    return *instance;
}

/** A failed check is a finding: it stops the run, and libFuzzer keeps the input. */
inline void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "check failed: %s\n", what);
        std::abort();
    }
}
} // namespace FuzzSupport
