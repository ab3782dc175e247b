/*
 * Turns each stored event into a signed JSON POST and reports the first failure. send() walks the
 * batch, sendEvent() has request() serialize, stamp and sign one event, and HttpPost carries it
 * out while the callbacks given to it watch for a stop or a time-out. Two clocks are in use: the
 * system clock for the time of sending, which the receiver sees, and m_clock for the time-outs.
 */
#include "telemetry/analytics/HTTPTransport.h"

#include "platform/Clock.h"
#include "telemetry/core/HttpPost.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QStringDecoder>

namespace {

using Level = TelemetryLogger::Level;

// A reply text longer than this is cut in the log: it is the service's, not ours.
constexpr qsizetype maximumLoggedReplyCharacters = 200;

TrackingError transportError(const QString& typeName, const QString& description, qint64 code)
{
    return TrackingError::transportFailed(
        {typeName, description, QStringLiteral("com.velbrin.telemetry.HTTPTransport"), code});
}

// The reply as text for the log and the error; "No body" when it is not UTF-8.
QString replyText(const QByteArray& body)
{
    // Stateless, so a sequence cut off at the end of the body counts as an error instead of
    // waiting for more input. The decoding happens in the conversion to QString, which is why
    // hasError() is asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        return QStringLiteral("No body");
    }
    return text.left(maximumLoggedReplyCharacters);
}

} // namespace

HTTPTransport::HTTPTransport(Clock& clock, QUrl baseURL, QByteArray apiKey, QByteArray secret,
                             std::chrono::seconds timeout)
    : m_clock(clock), m_baseURL(std::move(baseURL)), m_apiKey(std::move(apiKey)), m_secret(std::move(secret)),
      m_timeout(timeout)
{
}

std::optional<TrackingError> HTTPTransport::send(const std::vector<StoredEvent>& events,
                                                 const std::function<bool()>& shouldGiveUp)
{
    // Stops at the first failure without saying how far it came. If the third of five events
    // fails, the last two are not tried, and BatchSender, which keeps the whole batch, later sends
    // the first two again with their old insert ids.
    for (const StoredEvent& event : events) {
        if (std::optional<TrackingError> error = sendEvent(event, shouldGiveUp)) {
            return error;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> HTTPTransport::serializeEvent(const StoredEvent& event)
{
    Json properties = Json::object();
    for (const auto& [key, value] : event.properties) {
        properties[JsonCoding::toStdString(key)] = value.toMixpanelJSON();
    }
    // emplace leaves a key that is already there, so values set during enrichment stand. The
    // "$identify" event of Ledgerix has no "$insert_id" among its properties and gets it here.
    properties.emplace("$insert_id", JsonCoding::toStdString(event.insertId));
    properties.emplace("$time", StoredEvent::milliseconds(event.timestamp));
    Json payload = Json::object();
    payload["event"] = JsonCoding::toStdString(event.eventName);
    payload["properties"] = std::move(properties);
    // The object's members are kept sorted by key, which is the order the signature's reader expects.
    try {
        return QByteArray::fromStdString(payload.dump(-1, ' ', false, Json::error_handler_t::replace));
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

QByteArray HTTPTransport::signature(const QByteArray& body, const QByteArray& timestamp) const
{
    // The line feed separates the two parts. The 32 bytes of the hash become 64 hex digits.
    return QMessageAuthenticationCode::hash(body + '\n' + timestamp, m_secret, QCryptographicHash::Sha256).toHex();
}

std::optional<HTTPTransport::Request> HTTPTransport::request(const StoredEvent& event,
                                                             std::chrono::system_clock::time_point sentAt) const
{
    std::optional<QByteArray> body = serializeEvent(event);
    if (!body) {
        return std::nullopt;
    }
    // Cut to whole seconds: a sending 12.9 s after the epoch is stamped 00:00:12Z. The same
    // timestamp bytes go into the signature and the header, which must match for the signature to
    // be verified.
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(sentAt.time_since_epoch()).count();
    const QByteArray timestamp =
        QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
    // Computed before the body is moved into the request below; afterwards there would be nothing
    // left to sign.
    QByteArray mac = signature(*body, timestamp);
    return Request{std::move(*body), timestamp, std::move(mac)};
}

std::optional<TrackingError> HTTPTransport::sendEvent(const StoredEvent& event,
                                                      const std::function<bool()>& shouldGiveUp) const
{
    const QString name = QStringLiteral("'%1' (insert id %2)").arg(event.eventName, event.insertId);
    // Logged only: the event is sent all the same.
    if (event.validate().errorDescription()) {
        m_logger.log(Level::warning,
                     QStringLiteral("Event '%1' missing required field 'distinct_id'").arg(event.eventName));
    }
    // Stamped and signed anew at each attempt, so a retried event carries the time of its latest
    // sending, while its "$time" stays the same.
    const std::optional<Request> request = this->request(event, std::chrono::system_clock::now());
    if (!request) {
        m_logger.log(Level::error, QStringLiteral("Failed to encode event body for: ") + name);
        return transportError(QStringLiteral("HTTPTransportError"), QStringLiteral("Failed to encode event body"), 1);
    }
    // As a browser's session would: give up after `timeout` without a byte either way, or after twice that in all.
    Clock::TimePoint lastProgress = m_clock.now();
    // With a time-out of 10 s, a peer that sends a byte every 9 s passes the idle test each time,
    // but is cut off 20 s after the start.
    const Clock::TimePoint deadline = lastProgress + 2 * m_timeout;
    const auto timedOut = [&] {
        const Clock::TimePoint now = m_clock.now();
        return now >= deadline || now - lastProgress >= m_timeout;
    };
    HttpPost::Failure failure;
    const std::optional<HttpPost::Reply> reply = HttpPost::send(
        m_baseURL,
        {{"Content-Type", "application/json"},
         {"X-API-Key", m_apiKey},
         {"X-Timestamp", request->timestamp},
         {"X-Signature", request->signature}},
        request->body, [&] { return shouldGiveUp() || timedOut(); }, [&] { lastProgress = m_clock.now(); }, &failure);
    if (!reply) {
        // Asked again after the exchange, so "no reply" covers a time-out as well as a failed
        // connection; the details from failure go to the log and not into the returned error.
        const QString reason = shouldGiveUp() ? QStringLiteral("given up") : QStringLiteral("no reply");
        m_logger.log(Level::error,
                     QStringLiteral("Failed to send event %1: %2, %3").arg(name, reason, failure.description()));
        return transportError(QStringLiteral("URLError"), QStringLiteral("The request failed: ") + reason, 0);
    }
    // Other statuses fail alike, be it 302, 400 or 503: the returned error makes BatchSender keep
    // the batch and back off.
    if (reply->status >= 200 && reply->status <= 299) {
        m_logger.log(Level::info, QStringLiteral("Sent event: ") + event.eventName);
        return std::nullopt;
    }
    const QString text = replyText(reply->body);
    m_logger.log(
        Level::error,
        QStringLiteral("Failed to send event %1: HTTP %2: %3").arg(name, QString::number(reply->status), text));
    return transportError(QStringLiteral("HTTPTransportError"),
                          QStringLiteral("HTTP error %1: %2").arg(QString::number(reply->status), text), 0);
}
