#pragma once

#include <juce_dsp/juce_dsp.h>

#include <limits>

/**
    Whether a filter section designed in single precision can also run in single precision.

    A low cut-off at a high sample rate puts a section's poles within about 1e-4 of the unit
    circle, closer than a float coefficient can resolve: rounding the design to float can move a
    pole onto the circle or outside it, and the filter then drifts or rings up without bound.
    Such a section has to be designed and run in double precision instead. The check is made
    where coefficients are designed, never per sample: constant time, no allocation, any thread.
*/
namespace SinglePrecisionStability
{
/** How far inside the stability region a section's float coefficients must lie: a few steps of
    the coefficients' own resolution (a float near 1 or 2 resolves 6e-8 or 1.2e-7). Poles any
    closer to the circle are where rounding alone decides whether the section is stable. */
constexpr double margin = 2.0 * std::numeric_limits<float>::epsilon();

/** True when the section's poles, as its float coefficients place them, keep the margin inside
    the unit circle. A second-order section {b0, b1, b2, a1, a2} is stable exactly while
    1 + a1 + a2 > 0, 1 - a1 + a2 > 0 and 1 - a2 > 0, and a first-order one {b0, b1, a1} while
    1 - |a1| > 0; each of these must be at least the margin. A coefficient that is not a
    number fails. Sections of any other order have no such check and count as stable. */
bool isStableInFloat (const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept;
} // namespace SinglePrecisionStability
