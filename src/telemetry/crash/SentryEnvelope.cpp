#include "telemetry/crash/SentryEnvelope.h"

#include "foundation/json/JsonCoding.h"
#include "telemetry/crash/SentryEvent.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// RFC 3339 in UTC with milliseconds, the form the service reads for timestamps.
std::string timestampText(std::chrono::system_clock::time_point time)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Extras and contexts hold texts, numbers, lists and maps of them; Qt's own conversion writes them faithfully.
Json variantMapJson(const QVariantMap& map)
{
    return JsonCoding::parse(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact))
        .value_or(Json::object());
}

Json stringMapJson(const QMap<QString, QString>& map)
{
    Json object = Json::object();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        object[JsonCoding::toStdString(it.key())] = JsonCoding::toStdString(it.value());
    }
    return object;
}

Json breadcrumbJson(const Breadcrumb& breadcrumb)
{
    Json object{{"timestamp", timestampText(breadcrumb.timestamp)},
                {"message", JsonCoding::toStdString(breadcrumb.message)},
                {"category", JsonCoding::toStdString(breadcrumb.category)},
                {"level", JsonCoding::toStdString(rawValue(breadcrumb.level))}};
    if (!breadcrumb.data.isEmpty()) {
        object["data"] = stringMapJson(breadcrumb.data);
    }
    return object;
}

} // namespace

QByteArray SentryEnvelope::eventJson(const SentryEvent& event)
{
    Json json{{"event_id", JsonCoding::toStdString(event.eventId)},
              {"timestamp", timestampText(event.timestamp)},
              {"platform", "native"},
              {"level", JsonCoding::toStdString(rawValue(event.level))}};
    if (event.message) {
        json["message"] = {{"formatted", JsonCoding::toStdString(*event.message)}};
    }
    if (event.exception) {
        json["exception"] = {{"values", Json::array({{{"type", JsonCoding::toStdString(event.exception->type)},
                                                      {"value", JsonCoding::toStdString(event.exception->value)}}})}};
    }
    if (event.logger) {
        json["logger"] = JsonCoding::toStdString(*event.logger);
    }
    if (!event.environment.isEmpty()) {
        json["environment"] = JsonCoding::toStdString(event.environment);
    }
    if (!event.release.isEmpty()) {
        json["release"] = JsonCoding::toStdString(event.release);
    }
    if (event.userId) {
        json["user"] = {{"id", JsonCoding::toStdString(*event.userId)}};
    }
    if (!event.tags.isEmpty()) {
        json["tags"] = stringMapJson(event.tags);
    }
    if (!event.extra.isEmpty()) {
        json["extra"] = variantMapJson(event.extra);
    }
    if (!event.contexts.isEmpty()) {
        Json contexts = Json::object();
        for (auto it = event.contexts.constBegin(); it != event.contexts.constEnd(); ++it) {
            contexts[JsonCoding::toStdString(it.key())] = variantMapJson(it.value());
        }
        json["contexts"] = contexts;
    }
    if (!event.breadcrumbs.isEmpty()) {
        Json values = Json::array();
        for (const Breadcrumb& breadcrumb : event.breadcrumbs) {
            values.push_back(breadcrumbJson(breadcrumb));
        }
        json["breadcrumbs"] = {{"values", values}};
    }
    return JsonCoding::dump(json);
}

QByteArray SentryEnvelope::build(const SentryEvent& event, std::chrono::system_clock::time_point sentAt)
{
    const QByteArray payload = eventJson(event);
    QByteArray envelope = JsonCoding::dump(
        Json{{"event_id", JsonCoding::toStdString(event.eventId)}, {"sent_at", timestampText(sentAt)}});
    envelope += '\n';
    envelope += JsonCoding::dump(Json{{"type", "event"}, {"length", payload.size()}});
    envelope += '\n';
    envelope += payload;
    envelope += '\n';
    for (const SentryAttachment& attachment : event.attachments) {
        envelope += JsonCoding::dump(Json{{"type", "attachment"},
                                          {"length", attachment.data.size()},
                                          {"filename", JsonCoding::toStdString(attachment.filename)},
                                          {"content_type", JsonCoding::toStdString(attachment.contentType)}});
        envelope += '\n';
        envelope += attachment.data;
        envelope += '\n';
    }
    return envelope;
}
