#include "engine/SinglePrecisionStability.h"

#include <algorithm>
#include <cmath>

namespace SinglePrecisionStability
{
namespace
{
/** The quantities that place a section's poles, from its normalised denominator: for the second
    order 1 + a1 + a2, 1 - a1 + a2 and 1 - a2; for the first order 1 + a1 and 1 - a1 (and a third
    value of 1, which never differs). Worked out in double precision from the values as they
    stand, so that float coefficients give exactly the poles the float section runs with. */
std::array<double, 3> poleDistances (size_t order, double a1, double a2) noexcept
{
    if (order == 1)
        return { 1.0 + a1, 1.0 - a1, 1.0 };

    return { 1.0 + a1 + a2, 1.0 - a1 + a2, 1.0 - a2 };
}

bool polesAsDesigned (size_t order, double a1, double a2, double designA1, double designA2) noexcept
{
    const auto actual = poleDistances (order, a1, a2);
    const auto designed = poleDistances (order, designA1, designA2);

    for (size_t i = 0; i < actual.size(); ++i)
    {
        // Written so that a NaN on either side fails.
        if (! (actual[i] >= arithmeticMargin))
            return false;

        if (! (std::abs (actual[i] - designed[i]) <= tuningTolerance * std::abs (designed[i])))
            return false;
    }

    return true;
}

/** {a1, a2} of a first- or second-order section stored as {b0, b1, a1} or {b0, b1, b2, a1, a2}
    (a2 is 0 for the first order). */
template <typename Sample>
std::array<double, 2> denominator (const juce::dsp::IIR::Coefficients<Sample>& coefficients) noexcept
{
    const auto* raw = coefficients.coefficients.begin();

    if (coefficients.getFilterOrder() == 1)
        return { (double) raw[2], 0.0 };

    return { (double) raw[3], (double) raw[4] };
}
} // namespace

bool isStableInFloat (const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
{
    // The coefficients are stored as {b0, b1, a1} or {b0, b1, b2, a1, a2}, normalised by a0.
    // The distances are worked out in double precision from the float values as they stand, so
    // the check sees exactly the poles the float section would run with.
    const auto* raw = coefficients.coefficients.begin();
    double distance = 0.0;

    switch (coefficients.getFilterOrder())
    {
        case 1:
            distance = 1.0 - std::abs ((double) raw[2]);
            break;

        case 2:
        {
            const auto a1 = (double) raw[3];
            const auto a2 = (double) raw[4];
            distance = std::min ({ 1.0 + a1 + a2, 1.0 - a1 + a2, 1.0 - a2 });
            break;
        }

        default:
            return true;
    }

    // Written so that a NaN distance fails too.
    return distance >= margin;
}

bool canRunInFloat (const juce::dsp::IIR::Coefficients<float>& coefficients,
                    const juce::dsp::IIR::Coefficients<double>& design) noexcept
{
    const auto order = coefficients.getFilterOrder();

    if (order != design.getFilterOrder())
        return false;

    if (order != 1 && order != 2)
        return true;

    if (! isStableInFloat (coefficients))
        return false;

    const auto actual = denominator (coefficients);
    const auto designed = denominator (design);
    return polesAsDesigned (order, actual[0], actual[1], designed[0], designed[1]);
}

bool canRunInFloat (const juce::dsp::IIR::Coefficients<float>& coefficients, const std::array<double, 6>& design) noexcept
{
    if (coefficients.getFilterOrder() != 2 || ! isStableInFloat (coefficients))
        return false;

    // As juce::dsp::IIR::Coefficients stores a design: every value times 1 / a0.
    const auto a0 = design[3];
    const auto scale = a0 == 0.0 ? 0.0 : 1.0 / a0;
    const auto actual = denominator (coefficients);
    return polesAsDesigned (2, actual[0], actual[1], design[4] * scale, design[5] * scale);
}
} // namespace SinglePrecisionStability
