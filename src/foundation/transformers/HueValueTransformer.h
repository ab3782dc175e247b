#pragma once

#include "foundation/transformers/ValueTransformer.h"

// Hue in degrees (1 to 360; the lights know no hue 0) to a slider fraction (0 to 1) and back.
class HueValueTransformer final : public ValueTransformer {
public:
    static constexpr double minimumHueValue = 1.0;
    static constexpr double maximumHueValue = 360.0;
    // Thirty-six steps across the range.
    static constexpr double stepWidth = (maximumHueValue - minimumHueValue) / 36.0;

    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return true; }

    // A number from 1 to 360.
    static bool isValueValid(const QVariant& value);
};
