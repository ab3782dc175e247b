#pragma once

#include "foundation/transformers/MiredToKelvinValueTransformer.h"

// The kelvin the user sees: multiples of 50, with the ends of the lights' mired range (143 and 344) reached again
// from the rounded kelvin values on the way back.
class RoundedMiredToKelvinValueTransformer final : public MiredToKelvinValueTransformer {
public:
    std::optional<qint64> convertMiredToKelvin(qint64 mired) const override;
    std::optional<qint64> convertKelvinToMired(qint64 kelvin) const override;

    // The nearest multiple of 50 for non-negative values, a remainder of 25 rounding up; negative values move
    // toward zero.
    static qint64 roundedToFifty(qint64 kelvin);
};
