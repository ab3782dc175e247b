#pragma once

#include "foundation/transformers/ValueTransformer.h"

// Saturation in percent (0 to 100) to a slider fraction (0 to 1) and back, truncating to an integer on the way back
// (a whole percentage survives the trip: 0.29 gives 29).
class SaturationValueTransformer final : public ValueTransformer {
public:
    static constexpr double minimumSaturationValue = 0.0;
    static constexpr double maximumSaturationValue = 100.0;
    static constexpr double stepWidth = 10.0;

    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return true; }

    // A number from 0 to 100.
    static bool isValueValid(const QVariant& value);
};
