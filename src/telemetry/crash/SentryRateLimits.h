#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

// Reads a reply of the Sentry service for when it accepts error reports again. X-Sentry-Rate-Limits wins over
// Retry-After; a 429 without either means a minute. The service's figures are capped at a day, so that a broken or
// hostile reply can neither overflow the time nor silence reporting for good.
class SentryRateLimits final {
public:
    static constexpr std::chrono::seconds defaultRetryAfter{60};
    static constexpr std::chrono::hours maximumRetryAfter{24};

    SentryRateLimits() = delete;

    // The time before which no error report may be sent, or none when the reply sets no limit on them. Absent
    // headers are passed as empty texts.
    static std::optional<std::chrono::system_clock::time_point>
    sendAgainAfter(int status, const QByteArray& retryAfter, const QByteArray& rateLimits,
                   std::chrono::system_clock::time_point now);
};
