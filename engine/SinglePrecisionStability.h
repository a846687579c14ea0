#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

/**
    Whether a filter section designed in single precision can also run in single precision: its
    float coefficients must keep its poles inside the unit circle, where its design puts them,
    and far enough from z = 1 and z = -1 for float arithmetic.

    A low cut-off at a high sample rate puts a section's poles within about 1e-4 of the unit
    circle, closer than a float coefficient can resolve: rounding the design to float can move a
    pole onto the circle or outside it, and the filter then drifts or rings up without bound.
    Short of that, rounding can leave the poles inside but tuned elsewhere (a low cut whose
    corner has moved, an all-pass whose phase no longer matches the crossover it is meant to
    follow), and the float arithmetic's own rounding, which such a section amplifies, can still
    move its response. Such a section has to be designed and run in double precision instead.
    The checks are made where coefficients are designed, never per sample: constant time, no
    allocation, any thread.
*/
namespace SinglePrecisionStability
{
/** How far inside the stability region a section's float coefficients must lie: a few steps of
    the coefficients' own resolution (a float near 1 or 2 resolves 6e-8 or 1.2e-7). Poles any
    closer to the circle are where rounding alone decides whether the section is stable. */
constexpr double margin = 2.0 * std::numeric_limits<float>::epsilon();

/** How far from z = 1 and z = -1, and inside the circle, a section's poles must lie for float
    arithmetic to run it as designed, in the quantities isStableInFloat looks at. Running the
    section rounds its memory every sample, and poles near z = 1 amplify that rounding by up to
    1 / (1 + a1 + a2) at the lowest frequencies: at the stability margin the low band's all-pass,
    with coefficients as designed, moved the bands' sum by a tenth of a decibel; from 1e-6 on it
    moves it by about 0.02 dB at most. Nothing the engine designs at 44.1 or 48 kHz comes closer
    than 1.6e-6. */
constexpr double arithmeticMargin = 1.0e-6;

/** How far the float coefficients may place a section's poles from where the design puts them,
    as the largest relative difference in the quantities isStableInFloat looks at. For a pole
    pair near z = 1, 1 + a1 + a2 is the squared distance of the poles from z = 1, the square of
    their frequency in radians per sample, and 1 - a2 about twice their decay per sample: a tenth
    keeps the frequency within 5 % and the decay within 10 %. The low band's all-pass then still
    follows the crossover's phase closely enough for the bands to add up within 0.03 dB of flat,
    and every design the engine makes at 44.1 and 48 kHz (the all-pass at any crossover, the DC
    blockers) keeps within 7.5 %, so it runs in float there. */
constexpr double tuningTolerance = 0.1;

/** True when the section's poles, as its float coefficients place them, keep the margin inside
    the unit circle. A second-order section {b0, b1, b2, a1, a2} is stable exactly while
    1 + a1 + a2 > 0, 1 - a1 + a2 > 0 and 1 - a2 > 0, and a first-order one {b0, b1, a1} while
    1 - |a1| > 0; each of these must be at least the margin. A coefficient that is not a
    number fails. Sections of any other order have no such check and count as stable. */
bool isStableInFloat (const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept;

/** True when float can run the section as designed: it is stable in float (isStableInFloat),
    and each of 1 + a1 + a2, 1 - a1 + a2 and 1 - a2 of a second-order section, or 1 + a1 and
    1 - a1 of a first-order one, is at least arithmeticMargin as its float coefficients have it
    and within tuningTolerance of what the same design made in double precision has, relatively.
    A section whose order differs from the design's, or any value that is not a number, fails;
    a section of another order (a gain alone) has no poles and passes when the design has none
    either. */
bool canRunInFloat (const juce::dsp::IIR::Coefficients<float>& coefficients,
                    const juce::dsp::IIR::Coefficients<double>& design) noexcept;

/** The same for a second-order design as the framework's ArrayCoefficients make it,
    {b0, b1, b2, a0, a1, a2}, normalised by a0 here as Coefficients would store it. */
bool canRunInFloat (const juce::dsp::IIR::Coefficients<float>& coefficients, const std::array<double, 6>& design) noexcept;
} // namespace SinglePrecisionStability
