/*
 * Keeps the events of each batch in memory for sentEvents() and logs them one by one in a readable
 * layout. A batch is stored first, under the lock, and formatted afterwards from the caller's own
 * vector. The JSON printer is recursive and serves propertiesBlock, which builds the middle part
 * of each log entry.
 */
#include "tests/support/telemetry/MockTransport.h"

#include <QDateTime>
#include <QStringList>

namespace {

// Renders JSON for reading, not for parsing: keys lose their quotes and inner quotes are not
// escaped. An object holding a list of 1, 2.5 and "x" under the key a becomes {a: [1, 2.50, "x"]}.
QString formatted(const Json& value)
{
    if (value.is_string()) {
        return QLatin1Char('"') + JsonCoding::toQString(value.get<std::string>()) + QLatin1Char('"');
    }
    if (value.is_number_integer()) {
        return QString::number(value.get<qint64>());
    }
    if (value.is_number_float()) {
        return QString::asprintf("%.2f", value.get<double>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.is_array()) {
        QStringList elements;
        for (const Json& element : value) {
            elements.append(formatted(element));
        }
        return QLatin1Char('[') + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.is_object()) {
        QStringList members;
        for (const auto& [key, member] : value.items()) {
            members.append(JsonCoding::toQString(key) + QStringLiteral(": ") + formatted(member));
        }
        return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // Null is the usual value to arrive here and prints as "null". The replace handler keeps
    // invalid UTF-8 from throwing.
    return JsonCoding::toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

std::optional<TrackingError> MockTransport::send(const std::vector<StoredEvent>& events,
                                                 const std::function<bool()>& /*shouldGiveUp*/)
{
    {
        // The scope ends before the logging starts, so slow formatting does not block readers. The
        // whole batch goes in under one lock, so batches from two threads do not interleave.
        QMutexLocker locker(&m_lock);
        m_sentEvents.insert(m_sentEvents.end(), events.begin(), events.end());
    }
    for (const StoredEvent& event : events) {
        const qint64 milliseconds = StoredEvent::milliseconds(event.timestamp);
        // This shows the local time of day, without a date or zone.
        const QString time = QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("HH:mm:ss.zzz"));
        m_logger.log(TelemetryLogger::Level::info,
                     QStringLiteral("\U0001F4CA ") + event.eventName + QLatin1Char('\n') +
                         propertiesBlock(event.properties, QStringLiteral("  ")) + QStringLiteral("\n   \u23F1 ") +
                         time + QStringLiteral("  \U0001F194 ") + event.insertId.left(8) + QStringLiteral("..."));
    }
    return std::nullopt;
}

std::vector<StoredEvent> MockTransport::sentEvents() const
{
    QMutexLocker locker(&m_lock);
    return m_sentEvents;
}

void MockTransport::reset()
{
    QMutexLocker locker(&m_lock);
    m_sentEvents.clear();
}

QString MockTransport::propertiesBlock(const PropertyMap& properties, const QString& indent)
{
    // The map is ordered by key already.
    QStringList lines;
    for (const auto& [key, value] : properties) {
        lines.append(indent + key + QStringLiteral(": ") + formatted(value.toMixpanelJSON()));
    }
    return lines.join(QLatin1Char('\n'));
}
