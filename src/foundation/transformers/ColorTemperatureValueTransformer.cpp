/*
 * Maps mired linearly onto a fraction, with 143 at 0 and 344 at 1. Rejected input gives 0 both
 * ways, which in the reverse direction lies outside the mired range and so differs from every
 * converted fraction.
 */
#include "foundation/transformers/ColorTemperatureValueTransformer.h"

namespace {

constexpr double temperatureRange = static_cast<double>(ColorTemperatureValueTransformer::maximumTemperatureValue -
                                                        ColorTemperatureValueTransformer::minimumTemperatureValue);

} // namespace

QVariant ColorTemperatureValueTransformer::transformedValue(const QVariant& value) const
{
    const auto minimum = static_cast<double>(minimumTemperatureValue);
    if (!isNumberInRange(value, minimum, static_cast<double>(maximumTemperatureValue))) {
        return 0.0;
    }
    return (*floatingValue(value) - minimum) / temperatureRange;
}

QVariant ColorTemperatureValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!isNumberInRange(value, 0.0, 1.0)) {
        return QVariant::fromValue<qint64>(0);
    }
    // A fraction of 0.5 gives 0.5 * 201 + 143 = 243.5, which is then cut to 243.
    const double mired = *floatingValue(value) * temperatureRange + static_cast<double>(minimumTemperatureValue);
    return QVariant::fromValue<qint64>(*truncated(mired));
}

bool ColorTemperatureValueTransformer::isValueValid(const QVariant& value)
{
    const std::optional<qint64> mired = truncatedValue(value);
    return mired && *mired >= minimumTemperatureValue && *mired <= maximumTemperatureValue;
}
