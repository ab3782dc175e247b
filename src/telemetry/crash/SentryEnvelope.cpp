/*
 * Writes an event as the bytes of one report. build() first has eventJson() serialize the event,
 * then frames that payload and each attachment with header lines that state their sizes. The
 * helpers each turn one part of the event into JSON. Most optional parts are left out when they
 * are unset or empty, so a missing key means that nothing was known.
 */
#include "telemetry/crash/SentryEnvelope.h"

#include "foundation/json/JsonCoding.h"
#include "telemetry/crash/SentryEvent.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// RFC 3339 in UTC with milliseconds, the form the service reads for timestamps.
std::string timestampText(std::chrono::system_clock::time_point time)
{
    // Anything finer than a millisecond is cut off here, not rounded.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Extras and contexts hold texts, numbers, lists and maps of them; Qt's own conversion writes them faithfully.
Json variantMapJson(const QVariantMap& map)
{
    // The map goes through compact JSON text to get from Qt's JSON types to Json; text that does
    // not parse back yields an empty object, so the rest of the report still goes out.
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

std::string hexAddress(quint64 address)
{
    // Written as text, since many JSON readers hold numbers as doubles and would round addresses
    // above 2^53. There is no zero padding: 255 becomes "0xff".
    return "0x" + QByteArray::number(address, 16).toStdString();
}

Json exceptionJson(const SentryException& exception)
{
    Json json{{"type", JsonCoding::toStdString(exception.type)}, {"value", JsonCoding::toStdString(exception.value)}};
    // The handled flag and the signal live inside the mechanism, so neither is written for an
    // exception without one, even when the signal is set.
    if (exception.mechanism) {
        Json mechanism{{"type", JsonCoding::toStdString(*exception.mechanism)}, {"handled", exception.handled}};
        if (exception.signal) {
            mechanism["meta"] = {{"signal", {{"number", *exception.signal}}}};
        }
        json["mechanism"] = mechanism;
    }
    if (!exception.frames.isEmpty()) {
        // The service reads frames outermost first.
        Json frames = Json::array();
        // SentryException keeps the crashing frame first, so the list is walked backwards: crash,
        // caller, main is sent as main, caller, crash.
        for (auto frame = exception.frames.crbegin(); frame != exception.frames.crend(); ++frame) {
            frames.push_back({{"instruction_addr", hexAddress(*frame)}});
        }
        json["stacktrace"] = {{"frames", frames}};
    }
    return json;
}

// The debug id is the build id's first 16 bytes read as a little-endian GUID, as the service derives it for ELF.
std::string debugId(const QString& codeId)
{
    // Forces exactly 16 bytes: a longer id is cut and a shorter one padded with zeros, so the
    // reversals below stay within the array.
    QByteArray bytes = QByteArray::fromHex(codeId.toLatin1()).leftJustified(16, '\0', true);
    // Only the first three GUID fields (4, 2 and 2 bytes) are little-endian; the last 8 bytes keep
    // their order. A code id starting 00112233445566778899aabbccddeeff becomes
    // 33221100-5544-7766-8899-aabbccddeeff.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    const QByteArray hex = bytes.toHex();
    return (hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20))
        .toStdString();
}

Json debugImageJson(const SentryDebugImage& image)
{
    Json json{{"type", "elf"},
              {"code_file", JsonCoding::toStdString(image.codeFile)},
              {"image_addr", hexAddress(image.imageAddress)},
              {"image_size", image.imageSize}};
    // Both ids come from the build id, so a module without one is sent with its file, address and
    // size alone.
    if (!image.codeId.isEmpty()) {
        json["code_id"] = JsonCoding::toStdString(image.codeId);
        json["debug_id"] = debugId(image.codeId);
    }
    return json;
}

} // namespace

// Attachments are not part of this JSON; build() adds them as items of their own. The id,
// timestamp, platform and level are written for every event.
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
        // The service expects a list of exceptions; an event holds at most one, so the list has a
        // single element.
        json["exception"] = {{"values", Json::array({exceptionJson(*event.exception)})}};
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
    if (!event.debugImages.isEmpty()) {
        Json images = Json::array();
        for (const SentryDebugImage& image : event.debugImages) {
            images.push_back(debugImageJson(image));
        }
        json["debug_meta"] = {{"images", images}};
    }
    return JsonCoding::dump(json);
}

QByteArray SentryEnvelope::build(const SentryEvent& event, std::chrono::system_clock::time_point sentAt)
{
    // Serialized before its item header, because the header needs the payload's size in bytes.
    const QByteArray payload = eventJson(event);
    // Carries the same event id as the payload. The sending time is separate from the event's own
    // timestamp, which can be much older for a report that waited.
    QByteArray envelope = JsonCoding::dump(
        Json{{"event_id", JsonCoding::toStdString(event.eventId)}, {"sent_at", timestampText(sentAt)}});
    envelope += '\n';
    envelope += JsonCoding::dump(Json{{"type", "event"}, {"length", payload.size()}});
    envelope += '\n';
    envelope += payload;
    // This line break ends the item and is not counted in its length; the same holds for the one
    // after each attachment.
    envelope += '\n';
    for (const SentryAttachment& attachment : event.attachments) {
        envelope += JsonCoding::dump(Json{{"type", "attachment"},
                                          {"length", attachment.data.size()},
                                          {"filename", JsonCoding::toStdString(attachment.filename)},
                                          {"content_type", JsonCoding::toStdString(attachment.contentType)}});
        envelope += '\n';
        // The bytes go in unchanged, line breaks included; the reader finds the end by the length
        // above. An empty attachment has length 0 and an empty line.
        envelope += attachment.data;
        envelope += '\n';
    }
    return envelope;
}
