#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** Measurements on processed audio that tests of the engine and of the hosted bundle share. */
namespace SignalMeasures
{
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

/** Amplitude of the given frequency in samples [start, start + length) of one channel, by
    projection onto a sine and a cosine (exact over whole periods). */
inline double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, double rate, double frequency, int start, int length)
{
    double s = 0.0, c = 0.0;

    for (int i = start; i < start + length; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * i / rate;
        s += buffer.getSample (channel, i) * std::sin (phase);
        c += buffer.getSample (channel, i) * std::cos (phase);
    }

    return 2.0 * std::sqrt (s * s + c * c) / length;
}
} // namespace SignalMeasures
