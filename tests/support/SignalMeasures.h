#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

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

/** For each of the given frequencies, the sum of x[i] e^(-j 2 pi frequency i / rate) over
    samples [start, start + length) of one channel, i counted from start. Of the response to an
    input that starts at start, when it has died away within the samples, this divided by the
    same sum over the input is the response at that frequency: its magnitude is the gain a sine
    of that frequency gets once it has settled. All frequencies are summed in one pass. */
inline std::vector<std::complex<double>> spectrumAt (const juce::AudioBuffer<float>& buffer, int channel, double rate,
                                                     const std::vector<double>& frequencies, int start, int length)
{
    const auto numFrequencies = frequencies.size();
    std::vector<std::complex<double>> steps (numFrequencies), rotations (numFrequencies, 1.0), sums (numFrequencies, 0.0);
    const auto angle = [rate] (double frequency, int i) { return -2.0 * juce::MathConstants<double>::pi * frequency * i / rate; };

    for (size_t k = 0; k < numFrequencies; ++k)
        steps[k] = std::polar (1.0, angle (frequencies[k], 1));

    const auto* samples = buffer.getReadPointer (channel, start);

    for (int i = 0; i < length; ++i)
    {
        for (size_t k = 0; k < numFrequencies; ++k)
        {
            sums[k] += (double) samples[i] * rotations[k];
            rotations[k] *= steps[k];
        }

        // The rotations' rounding errors grow with every step: they are put back on the circle now and then.
        if ((i & 4095) == 4095)
            for (size_t k = 0; k < numFrequencies; ++k)
                rotations[k] = std::polar (1.0, angle (frequencies[k], i + 1));
    }

    return sums;
}
} // namespace SignalMeasures
