#include "foundation/transformers/SaturationValueTransformer.h"

#include "foundation/transformers/BrightnessValueTransformer.h"

namespace {

// A fraction read back from a control is rarely exact: 0.29 × 100 is 28.999999999999996 in binary floating point,
// which plain truncation turns into 28, so every whole percentage would drift down by one on its way through a
// slider. The error of that product is far below this tolerance, and real fractions such as 0.555 stay above it.
constexpr double truncationTolerance = 1e-9;

} // namespace

// Percent to fraction as for brightness; only the way back differs.
QVariant SaturationValueTransformer::transformedValue(const QVariant& value) const
{
    return BrightnessValueTransformer().transformedValue(value);
}

QVariant SaturationValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!isNumberInRange(value, 0.0, 1.0)) {
        return QVariant::fromValue<qint64>(0);
    }
    return QVariant::fromValue<qint64>(*truncated(*floatingValue(value) * 100.0 + truncationTolerance));
}

bool SaturationValueTransformer::isValueValid(const QVariant& value)
{
    return BrightnessValueTransformer::isValueValid(value);
}
