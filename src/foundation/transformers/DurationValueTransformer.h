#pragma once

#include "foundation/transformers/ValueTransformer.h"

// Durations as the lights store them (integer milliseconds) and as the controls show them (seconds, 1 to 60).
// The forward direction reads seconds and gives milliseconds; the reverse reads milliseconds and gives seconds.
class DurationValueTransformer final : public ValueTransformer {
public:
    static constexpr double minimumDurationValue = 1.0;
    static constexpr double maximumDurationValue = 60.0;
    // What the scene editor shows when the reverse direction gives no floating value.
    static constexpr double defaultDurationValue = 3.0;

    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return true; }

    // Seconds to whole milliseconds, truncated toward zero; saturates at the 64-bit range, and gives 0 for a value
    // that is not a number.
    static qint64 milliseconds(double seconds);
    static double milliseconds2TimeInterval(double milliseconds);
};
