#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The built VST3 bundle, found and loaded through the framework's VST3 hosting as a host
    would: 48 kHz unless asked otherwise, blocks of 512. Message thread only. */
struct HostedBundle
{
    /** <bundle>/Contents/<arch>-linux/<name>.so, from the module path the build passes in. */
    static juce::File location()
    {
        return juce::File (TAMSEL_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    /** Fills descriptions with what the bundle offers (one plug-in when all is well). */
    void describe()
    {
        format.findAllTypesForFile (descriptions, location().getFullPathName());
    }

    /** A new instance of the first description; null with the host's error text otherwise. */
    std::unique_ptr<juce::AudioPluginInstance> load (juce::String& error, double sampleRate = 48000.0)
    {
        return format.createInstanceFromDescription (*descriptions[0], sampleRate, 512, error);
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
