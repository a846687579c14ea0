#include "engine/SinglePrecisionStability.h"

#include <algorithm>
#include <cmath>

namespace SinglePrecisionStability
{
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
} // namespace SinglePrecisionStability
