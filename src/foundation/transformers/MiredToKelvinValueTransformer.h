#pragma once

#include "foundation/transformers/ValueTransformer.h"

// White temperature in mired to kelvin and back (both directions are 1 000 000 divided by the value, rounded).
// Input that is not a number passes through unchanged. A number without a reciprocal (0, or one whose integer part
// is not a finite 64-bit integer) gives the absent value.
class MiredToKelvinValueTransformer : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const final;
    QVariant reverseTransformedValue(const QVariant& value) const final;
    bool allowsReverseTransformation() const final { return true; }

    virtual std::optional<qint64> convertMiredToKelvin(qint64 mired) const;
    virtual std::optional<qint64> convertKelvinToMired(qint64 kelvin) const;

protected:
    // round(1 000 000 / value), halves away from zero; nothing for 0.
    static std::optional<qint64> reciprocal(qint64 value);

private:
    QVariant convert(const QVariant& value,
                     std::optional<qint64> (MiredToKelvinValueTransformer::*conversion)(qint64) const) const;
};
