#pragma once

#include "foundation/transformers/ValueTransformer.h"

// The power-on behaviour code to the state of the "start with the stored defaults" checkbox and back: code 2 is
// the checkbox on (1), any other code off (0); on gives code 2 again, anything else code 1.
class PowerOnBehaviorValueTransformer final : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return true; }

    // The code under which the light starts with its stored power-on values.
    static constexpr qint64 storedDefaultsBehavior = 2;
};
