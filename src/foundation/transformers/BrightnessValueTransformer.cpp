/*
 * Divides percent by 100 and multiplies back with rounding; input out of range gives zero, not the
 * nearest limit.
 */
#include "foundation/transformers/BrightnessValueTransformer.h"

#include <cmath>

QVariant BrightnessValueTransformer::transformedValue(const QVariant& value) const
{
    if (!isValueValid(value)) {
        return 0.0;
    }
    return *floatingValue(value) / 100.0;
}

QVariant BrightnessValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!isNumberInRange(value, 0.0, 1.0)) {
        return QVariant::fromValue<qint64>(0);
    }
    // A fraction of 0.426 becomes 42.6 and then 43.0, still a double, while rejected input gives
    // an integer 0.
    return std::round(*floatingValue(value) * 100.0);
}

bool BrightnessValueTransformer::isValueValid(const QVariant& value)
{
    return isNumberInRange(value, minimumBrightnessValue, maximumBrightnessValue);
}
