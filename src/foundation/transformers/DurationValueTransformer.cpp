/*
 * Converts seconds to milliseconds and back, holding results to 1 to 60 seconds. Going forward, a
 * number out of range takes the nearest limit and a missing value the longest duration; going
 * back, whatever is unusable gives the shortest. The static helpers only do the arithmetic and do
 * not apply that range.
 */
#include "foundation/transformers/DurationValueTransformer.h"

#include <cmath>
#include <limits>

namespace {

constexpr qint64 shortestMilliseconds = 1000;
constexpr qint64 longestMilliseconds = 60000;

} // namespace

QVariant DurationValueTransformer::transformedValue(const QVariant& value) const
{
    const std::optional<double> seconds = floatingValue(value);
    if (seconds && *seconds < minimumDurationValue) {
        return QVariant::fromValue(shortestMilliseconds);
    }
    // The negated comparison also catches NaN, which compares false with everything and so ends at
    // 60000.
    if (!seconds || !(*seconds <= maximumDurationValue)) {
        return QVariant::fromValue(longestMilliseconds);
    }
    return QVariant::fromValue(milliseconds(*seconds));
}

QVariant DurationValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    const std::optional<double> milliseconds = floatingValue(value);
    if (!milliseconds) {
        return minimumDurationValue;
    }
    const double seconds = milliseconds2TimeInterval(*milliseconds);
    // Out of range on either side gives the shortest duration, not the nearest one.
    if (!(seconds >= minimumDurationValue && seconds <= maximumDurationValue)) {
        return minimumDurationValue;
    }
    return seconds;
}

qint64 DurationValueTransformer::milliseconds(double seconds)
{
    const double value = seconds * 1000.0;
    if (std::isnan(value)) {
        return 0;
    }
    // For example, 1.2345 seconds are 1234.5 milliseconds and give 1234.
    if (const std::optional<qint64> whole = truncated(value)) {
        return *whole;
    }
    // NaN has already returned above, so the sign alone picks the limit.
    return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

double DurationValueTransformer::milliseconds2TimeInterval(double milliseconds)
{
    return milliseconds / 1000.0;
}
