#pragma once

#include <QVariant>

#include <optional>

// A stateless conversion between a light's unit and a control's unit (slider fraction, kelvin, seconds, checkbox
// state, visibility). Values travel as QVariant: an invalid QVariant is the absent value. Wrong input never fails:
// every transformer answers it with a fixed fallback value.
class ValueTransformer {
public:
    ValueTransformer() = default;
    virtual ~ValueTransformer() = default;
    ValueTransformer(const ValueTransformer&) = delete;
    ValueTransformer& operator=(const ValueTransformer&) = delete;

    // Device unit to control unit.
    virtual QVariant transformedValue(const QVariant& value) const = 0;

    // Control unit to device unit; calling it on a transformer that does not allow it is a programming error.
    virtual QVariant reverseTransformedValue(const QVariant& value) const;

    virtual bool allowsReverseTransformation() const = 0;

    // The two tests every transformer applies to its input and callers apply to results. Booleans and texts are
    // not numbers, even when they would convert to one.
    static bool isAbsent(const QVariant& value);
    // Any number, read as a 64-bit floating value.
    static std::optional<double> floatingValue(const QVariant& value);
    // A number whose value is whole and fits a 64-bit integer (2.0 passes, 2.5 does not).
    static std::optional<qint64> integerValue(const QVariant& value);
    // A number's integer part toward zero; nothing when it is not finite or does not fit a 64-bit integer.
    static std::optional<qint64> truncatedValue(const QVariant& value);
    // A number that lies in the inclusive range.
    static bool isNumberInRange(const QVariant& value, double minimum, double maximum);

    // Integer part toward zero of a finite value within the 64-bit range.
    static std::optional<qint64> truncated(double value);
};
