/*
 * Sends both directions through convert, which sorts the input and then calls the conversion it
 * was handed. A subclass can change the arithmetic by overriding the two conversion methods, while
 * the treatment of input stays the same.
 */
#include "foundation/transformers/MiredToKelvinValueTransformer.h"

#include <cmath>

QVariant MiredToKelvinValueTransformer::transformedValue(const QVariant& value) const
{
    return convert(value, &MiredToKelvinValueTransformer::convertMiredToKelvin);
}

QVariant MiredToKelvinValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    return convert(value, &MiredToKelvinValueTransformer::convertKelvinToMired);
}

std::optional<qint64> MiredToKelvinValueTransformer::convertMiredToKelvin(qint64 mired) const
{
    return reciprocal(mired);
}

std::optional<qint64> MiredToKelvinValueTransformer::convertKelvinToMired(qint64 kelvin) const
{
    return reciprocal(kelvin);
}

std::optional<qint64> MiredToKelvinValueTransformer::reciprocal(qint64 value)
{
    if (value == 0) {
        return std::nullopt;
    }
    // The quotient lies within ±1 000 000, so it always fits.
    return static_cast<qint64>(std::round(1000000.0 / static_cast<double>(value)));
}

QVariant MiredToKelvinValueTransformer::convert(
    const QVariant& value, std::optional<qint64> (MiredToKelvinValueTransformer::*conversion)(qint64) const) const
{
    if (!floatingValue(value)) {
        return value;
    }
    // The fraction goes before the division: 153.9 counts as 153 and gives 6536, and 0.5 counts as
    // 0 and gives the absent value.
    const std::optional<qint64> whole = truncatedValue(value);
    if (!whole) {
        return {};
    }
    // A call through a pointer to a virtual method still dispatches virtually, so a subclass's
    // override runs here.
    const std::optional<qint64> converted = (this->*conversion)(*whole);
    return converted ? QVariant::fromValue(*converted) : QVariant();
}
