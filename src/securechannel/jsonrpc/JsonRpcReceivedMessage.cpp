/*
 * Sorts one received text by trying the decoders in a fixed order, where the first that succeeds
 * sets the kind and fills its slot. Text that does not parse keeps the default kind, Undecodable,
 * with the parser's error.
 */
#include "securechannel/jsonrpc/JsonRpcReceivedMessage.h"

#include <QStringList>

namespace {

// Decodes the object as T into `slot`; on failure notes why under the reading's name.
template <typename T>
bool readAs(const Json& object, std::unique_ptr<T>& slot, const char* reading, QStringList& errors)
{
    Decoded<T> decoded = T::fromJson(object);
    if (decoded) {
        slot = decoded.take();
        return true;
    }
    errors << QLatin1String(reading) + QStringLiteral(": ") + decoded.error();
    return false;
}

} // namespace

JsonRpcReceivedMessage JsonRpcReceivedMessage::decode(const QByteArray& bytes)
{
    JsonRpcReceivedMessage message;
    QString parseError;
    const std::optional<Json> object = JsonCoding::parse(bytes, &parseError);
    if (!object) {
        message.m_errors = parseError;
        return message;
    }
    QStringList errors;
    // at() throws on a non-object or a missing key, so the other two tests must come first. A null
    // method counts as none.
    const bool carriesMethod = object->is_object() && object->contains("method") && !object->at("method").is_null();
    if (!carriesMethod && readAs(*object, message.m_response, "response", errors)) {
        message.m_kind = Kind::Response;
    } else if (readAs(*object, message.m_notification, "notification", errors)) {
        message.m_kind = Kind::Notification;
    } else if (carriesMethod && readAs(*object, message.m_request, "request", errors)) {
        // For example, id 7 with method "get.x" skips the response reading, fails as a
        // notification because of the id, and lands here; the collected error is dropped.
        message.m_kind = Kind::Request;
    } else {
        message.m_errors = errors.join(QStringLiteral("; "));
    }
    return message;
}
