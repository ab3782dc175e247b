/*
 * Works out from a reply's status and two headers until when error reports must wait.
 * sendAgainAfter() first reads the detailed limits and takes the latest end among those that cover
 * errors; only without a usable entry does it turn to the status and Retry-After. Each delay taken
 * from a header passes through after(), which caps it. The functions keep no state, and the caller
 * supplies the current time.
 */
#include "telemetry/crash/SentryRateLimits.h"

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

using UtcClock = std::chrono::system_clock;

constexpr int tooManyRequests = 429;

UtcClock::time_point after(UtcClock::time_point now, double seconds)
{
    // Capped while still a double, at 24 * 3600 = 86400 seconds; casting a huge figure to the
    // clock's integer ticks first could overflow.
    const double bounded = std::min(seconds, double(SentryRateLimits::maximumRetryAfter.count() * 3600));
    return now + std::chrono::duration_cast<UtcClock::duration>(std::chrono::duration<double>(bounded));
}

std::optional<double> delaySeconds(const QByteArray& text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // The number reader also accepts "inf" and "nan", so finiteness is checked separately. An
    // empty or absent header fails the conversion and gives none.
    if (!ok || !std::isfinite(seconds) || seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

// Error reports are sent as the "error" category; a limit without categories covers every category.
bool coversErrors(const QByteArray& categories)
{
    if (categories.trimmed().isEmpty()) {
        return true;
    }
    const QList<QByteArray> names = categories.split(';');
    return std::any_of(names.cbegin(), names.cend(), [](const QByteArray& name) {
        const QByteArray trimmed = name.trimmed();
        return trimmed == "error" || trimmed == "default";
    });
}

struct Limit {
    double seconds;
    QByteArray categories;
};

// "60:error;transaction:key, 2700:default:organization"; entries without a usable delay are skipped.
QList<Limit> rateLimitEntries(const QByteArray& header)
{
    QList<Limit> limits;
    for (const QByteArray& entry : header.split(',')) {
        // value() gives an empty text for a missing field, so a bare "60" is a limit without
        // categories and covers errors too. An empty header splits into one empty entry, which is
        // skipped.
        const QList<QByteArray> fields = entry.split(':');
        if (const std::optional<double> seconds = delaySeconds(fields.value(0))) {
            limits.append({*seconds, fields.value(1)});
        }
    }
    return limits;
}

// With "60:error, 2700:default:organization" both entries cover errors and the result is now plus
// 2700 seconds. With "60:transaction" alone there is no limit on errors.
std::optional<UtcClock::time_point> latestCoveringErrors(const QList<Limit>& limits, UtcClock::time_point now)
{
    std::optional<UtcClock::time_point> latest;
    for (const Limit& limit : limits) {
        if (coversErrors(limit.categories)) {
            const UtcClock::time_point end = after(now, limit.seconds);
            latest = latest ? std::max(*latest, end) : end;
        }
    }
    return latest;
}

// Retry-After holds seconds or an HTTP date.
std::optional<UtcClock::time_point> fromRetryAfter(const QByteArray& header, UtcClock::time_point now)
{
    if (const std::optional<double> seconds = delaySeconds(header)) {
        return after(now, *seconds);
    }
    // An HTTP date ends in "GMT", which Qt's RFC 2822 reader only takes as a numeric offset.
    QString text = QString::fromLatin1(header.trimmed());
    if (text.endsWith(QLatin1String(" GMT"))) {
        // Takes off the three letters but keeps the space before them, so "07:28:00 GMT" becomes
        // "07:28:00 +0000".
        text.chop(3);
        text += QLatin1String("+0000");
    }
    const QDateTime date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!date.isValid()) {
        return std::nullopt;
    }
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // A date already past counts as a delay of 0 and gives now, so a skewed clock cannot yield a
    // time before it.
    return after(now, double(std::max<qint64>(0, date.toMSecsSinceEpoch() - nowMs)) / 1000.0);
}

} // namespace

std::optional<UtcClock::time_point> SentryRateLimits::sendAgainAfter(int status, const QByteArray& retryAfter,
                                                                     const QByteArray& rateLimits,
                                                                     UtcClock::time_point now)
{
    // When the service sends its detailed limits, they alone count, also on a 429 that limits other categories.
    if (const QList<Limit> limits = rateLimitEntries(rateLimits); !limits.isEmpty()) {
        return latestCoveringErrors(limits, now);
    }
    // Retry-After counts on a 429 only; with any other status it is ignored.
    if (status != tooManyRequests) {
        return std::nullopt;
    }
    return fromRetryAfter(retryAfter, now).value_or(now + defaultRetryAfter);
}
