/*
 * Reads numbers out of QVariants by strict rules, so that a transformer can test its input and
 * convert it in one step. The stored type decides first whether there is a number at all; after
 * that, truncated guards each cast from floating point to a 64-bit integer.
 */
#include "foundation/transformers/ValueTransformer.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace {

// 2^63: the first floating value beyond the 64-bit integer range (-2^63 itself still fits).
constexpr double integerRangeLimit = 9223372036854775808.0;

// Goes by the stored type, not by whether a conversion would succeed. The char types are not
// listed, so they count as no number.
bool isNumberType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

QVariant ValueTransformer::reverseTransformedValue(const QVariant& /*value*/) const
{
    // qFatal does not return, so no result is needed after it.
    qFatal("reverse transformation requested from a transformer that does not allow it");
}

bool ValueTransformer::isAbsent(const QVariant& value)
{
    // A stored nullptr needs its own test, because QVariant calls it valid.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

std::optional<double> ValueTransformer::floatingValue(const QVariant& value)
{
    if (!isNumberType(value)) {
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<qint64> ValueTransformer::integerValue(const QVariant& value)
{
    if (!isNumberType(value)) {
        return std::nullopt;
    }
    if (!isFloatingType(value)) {
        bool fits = false;
        const qint64 integer = value.toLongLong(&fits);
        // An unsigned value above the signed range does not fit.
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            // toLongLong reports success even when the value wraps: 2^63 would come out as -2^63.
            // The unsigned reading replaces that verdict.
            fits = value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<qint64>::max());
        }
        return fits ? std::optional<qint64>(integer) : std::nullopt;
    }
    const double floating = value.toDouble();
    const std::optional<qint64> integer = truncated(floating);
    // Converting back reveals a lost fraction: 2.5 truncates to 2, and 2.0 differs from 2.5.
    if (!integer || static_cast<double>(*integer) != floating) {
        return std::nullopt;
    }
    return integer;
}

std::optional<qint64> ValueTransformer::truncatedValue(const QVariant& value)
{
    if (!isFloatingType(value)) {
        return integerValue(value);
    }
    return truncated(value.toDouble());
}

bool ValueTransformer::isNumberInRange(const QVariant& value, double minimum, double maximum)
{
    const std::optional<double> number = floatingValue(value);
    // NaN fails both comparisons and so lies in no range.
    return number && *number >= minimum && *number <= maximum;
}

std::optional<qint64> ValueTransformer::truncated(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    // The upper test must include the limit itself: 2^63 - 1 has no exact double and rounds to
    // 2^63, and casting that to qint64 is undefined.
    if (whole < -integerRangeLimit || whole >= integerRangeLimit) {
        return std::nullopt;
    }
    return static_cast<qint64>(whole);
}
