#pragma once

#include "telemetry/analytics/Transport.h"
#include "telemetry/core/TelemetryLogger.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>

class Clock;

// The analytics wire protocol: one POST per event to the ingestion address, in batch order, each awaited before the
// next. The body is the compact JSON {"event": name, "properties": {...}} with the keys of every object sorted; the
// headers carry the API key, the time of sending ("X-Timestamp", ISO 8601 UTC in whole seconds) and "X-Signature",
// the lower-case hex HMAC-SHA256 under the secret of the body, a line feed and that timestamp. The secret is never
// sent and never logged, nor is an event's content: a failure logs the event's name, insert id and what went wrong.
//
// A status from 200 to 299 accepts an event; any other status, a connection that fails, or an exchange that takes
// longer than twice the time-out on the clock fails the batch at that event. Immutable after creation.
class HTTPTransport final : public Transport {
public:
    struct Request final {
        QByteArray body;
        QByteArray timestamp;
        QByteArray signature;
    };

    // `baseURL` must be https, or http to a loopback host (the caller checks).
    HTTPTransport(Clock& clock, QUrl baseURL, QByteArray apiKey, QByteArray secret, std::chrono::seconds timeout);

    std::optional<TrackingError> send(const std::vector<StoredEvent>& events,
                                      const std::function<bool()>& shouldGiveUp) override;

    // The body of one event: "$insert_id" and "$time" come from the event's fields when its properties lack them.
    // Nothing when it cannot be written as JSON; text that is not valid UTF-8 is replaced, never refused.
    static std::optional<QByteArray> serializeEvent(const StoredEvent& event);
    QByteArray signature(const QByteArray& body, const QByteArray& timestamp) const;
    // The request for one event at the given time of sending; nothing when the body cannot be written.
    std::optional<Request> request(const StoredEvent& event, std::chrono::system_clock::time_point sentAt) const;

private:
    std::optional<TrackingError> sendEvent(const StoredEvent& event, const std::function<bool()>& shouldGiveUp) const;

    const TelemetryLogger m_logger{"HTTPTransport"};
    Clock& m_clock;
    const QUrl m_baseURL;
    const QByteArray m_apiKey;
    const QByteArray m_secret;
    const std::chrono::seconds m_timeout;
};
