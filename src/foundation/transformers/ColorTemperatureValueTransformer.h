#pragma once

#include "foundation/transformers/ValueTransformer.h"

// White temperature in mired (143 to 344) to a slider fraction (0 to 1) and back.
class ColorTemperatureValueTransformer final : public ValueTransformer {
public:
    static constexpr qint64 minimumTemperatureValue = 143;
    static constexpr qint64 maximumTemperatureValue = 344;
    static constexpr qint64 stepWidth = 20;

    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return true; }

    // A number whose integer part toward zero lies from 143 to 344 (344.9 is valid, 142.9 is not).
    static bool isValueValid(const QVariant& value);
};
