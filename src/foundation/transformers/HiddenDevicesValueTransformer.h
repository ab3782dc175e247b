#pragma once

#include "foundation/transformers/ValueTransformer.h"

// Whether the control that shows hidden lights again is enabled: true for a non-empty list of light identifiers,
// false for an empty list or none, and true for any other value.
class HiddenDevicesValueTransformer final : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
