/*
 * Scales by 360 in both directions, testing the range first and answering input outside it with a
 * fixed value.
 */
#include "foundation/transformers/HueValueTransformer.h"

#include <algorithm>
#include <cmath>

QVariant HueValueTransformer::transformedValue(const QVariant& value) const
{
    if (!isValueValid(value)) {
        return 0.0;
    }
    return *floatingValue(value) / maximumHueValue;
}

QVariant HueValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!isNumberInRange(value, 0.0, 1.0)) {
        return minimumHueValue;
    }
    // The lower bound matters for small fractions: 0.001 × 360 = 0.36 rounds to 0, which max lifts
    // to 1.
    return std::max(minimumHueValue, std::round(*floatingValue(value) * maximumHueValue));
}

bool HueValueTransformer::isValueValid(const QVariant& value)
{
    return isNumberInRange(value, minimumHueValue, maximumHueValue);
}
