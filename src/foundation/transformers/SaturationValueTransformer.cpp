#include "foundation/transformers/SaturationValueTransformer.h"

#include "foundation/transformers/BrightnessValueTransformer.h"

QVariant SaturationValueTransformer::transformedValue(const QVariant& value) const
{
    if (!isValueValid(value)) {
        return 0.0;
    }
    return *floatingValue(value) / 100.0;
}

QVariant SaturationValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!isNumberInRange(value, 0.0, 1.0)) {
        return QVariant::fromValue<qint64>(0);
    }
    return QVariant::fromValue<qint64>(*truncated(*floatingValue(value) * 100.0));
}

bool SaturationValueTransformer::isValueValid(const QVariant& value)
{
    return BrightnessValueTransformer::isValueValid(value);
}
