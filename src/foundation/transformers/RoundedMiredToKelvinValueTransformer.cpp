#include "foundation/transformers/RoundedMiredToKelvinValueTransformer.h"

#include "foundation/transformers/ColorTemperatureValueTransformer.h"

std::optional<qint64> RoundedMiredToKelvinValueTransformer::convertMiredToKelvin(qint64 mired) const
{
    const std::optional<qint64> kelvin = reciprocal(mired);
    if (!kelvin) {
        return std::nullopt;
    }
    return roundedToFifty(*kelvin);
}

std::optional<qint64> RoundedMiredToKelvinValueTransformer::convertKelvinToMired(qint64 kelvin) const
{
    const std::optional<qint64> mired = reciprocal(roundedToFifty(kelvin));
    if (!mired) {
        return std::nullopt;
    }
    // 7000 K and 2900 K, the rounded ends of the range, would otherwise land one mired outside it.
    if (*mired == ColorTemperatureValueTransformer::minimumTemperatureValue - 1) {
        return ColorTemperatureValueTransformer::minimumTemperatureValue;
    }
    if (*mired == ColorTemperatureValueTransformer::maximumTemperatureValue + 1) {
        return ColorTemperatureValueTransformer::maximumTemperatureValue;
    }
    return mired;
}

qint64 RoundedMiredToKelvinValueTransformer::roundedToFifty(qint64 kelvin)
{
    // The remainder has the sign of the value; only a positive one can round up, and the top multiple of 50 in the
    // 64-bit range leaves room for that step.
    const qint64 remainder = kelvin % 50;
    return remainder > 24 ? kelvin - remainder + 50 : kelvin - remainder;
}
