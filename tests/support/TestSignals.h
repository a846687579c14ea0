#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** Test input signals that tests of the engine and of the hosted bundle share. */
namespace TestSignals
{
/** The same sine on every channel, starting at phase 0. */
inline juce::AudioBuffer<float> sine (double rate, float frequency, float amplitude, int samples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));

    return buffer;
}

/** A raised-cosine pulse of the given length, the same on every channel, followed by silence
    up to the given number of samples. Smooth and all of one sign: its spectrum falls gently from
    0 Hz, by 1.4 dB at a frequency of rate / (2 length), so it carries every frequency below that
    at about the same strength. Unlike a single-sample impulse, whose response at a few hertz is
    tiny, it keeps a low filter's memory far above 1e-8, below which the framework's filters
    round their memories to zero at the end of every block, while the response dies away. */
inline juce::AudioBuffer<float> pulse (int length, float height, int samples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < juce::jmin (length, samples); ++i)
            buffer.setSample (ch, i, height * 0.5f * (1.0f - (float) std::cos (2.0 * juce::MathConstants<double>::pi * i / length)));

    return buffer;
}

/** Uniform white noise in -amplitude..amplitude, independent on every channel. */
inline juce::AudioBuffer<float> noise (int samples, float amplitude, int channels = 2, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

/** White noise differenced twice, within -amplitude..amplitude: broadband, but with a spectrum
    that rises 12 dB per octave from nothing at 0 Hz. The leveler lifts every band above its floor
    to full scale, so white noise, whose few hertz around 0 Hz are as strong as any others, comes
    out of a band reaching down to 10 Hz as a legitimately wandering low end; this noise leaves
    such a band below the floor, and what remains at 0 Hz afterwards is the chain's own doing. */
inline juce::AudioBuffer<float> differencedNoise (int samples, float amplitude, int channels = 2, juce::int64 seed = 1)
{
    auto buffer = noise (samples + 2, amplitude * 0.25f, channels, seed);
    juce::AudioBuffer<float> result (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            result.setSample (ch, i, buffer.getSample (ch, i + 2) - 2.0f * buffer.getSample (ch, i + 1) + buffer.getSample (ch, i));

    return result;
}
} // namespace TestSignals
