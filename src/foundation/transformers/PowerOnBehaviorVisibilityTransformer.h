#pragma once

#include "foundation/transformers/ValueTransformer.h"

// Whether the rows of the stored power-on values are hidden: shown (false) only for the power-on behaviour code 2.
class PowerOnBehaviorVisibilityTransformer final : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
