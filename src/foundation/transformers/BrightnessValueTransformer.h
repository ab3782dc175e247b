#pragma once

#include "foundation/transformers/ValueTransformer.h"

// Brightness in percent (0 to 100) to a slider fraction (0 to 1) and back, rounding on the way back.
class BrightnessValueTransformer final : public ValueTransformer {
public:
    static constexpr double minimumBrightnessValue = 0.0;
    static constexpr double maximumBrightnessValue = 100.0;
    // The indicator LEDs (Wi-Fi and favourite LEDs) do not go fully dark.
    static constexpr double minimumLEDBrightnessValue = 3.0;
    static constexpr double maximumLEDBrightnessValue = 100.0;
    static constexpr double stepWidth = 10.0;

    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return true; }

    // A number from 0 to 100; the same test serves saturation.
    static bool isValueValid(const QVariant& value);
};
