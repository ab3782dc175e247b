/*
 * Writes and checks the members common to the messages. Subclasses extend the object from toJson()
 * with their own members, and encoded() goes through the virtual call, so it serialises the
 * complete message. On the way in, their decoders first make sure the value is an object and then
 * call decodeEnvelope, which stops at the first problem, version before id.
 */
#include "securechannel/jsonrpc/JsonRpcMessage.h"

#include "securechannel/jsonrpc/JsonRpcFields.h"

namespace {

constexpr const char* version = "2.0";

} // namespace

JsonRpcMessage::JsonRpcMessage(std::optional<QString> id) : m_id(std::move(id)) {}

QString JsonRpcMessage::jsonrpc() const
{
    return QLatin1String(version);
}

Json JsonRpcMessage::toJson() const
{
    Json object = {{"jsonrpc", version}};
    // No id writes null, the empty text leaves the key out, and other text is written as a JSON
    // string, so an id received as the number 7 goes out as "7".
    if (!m_id) {
        object["id"] = nullptr;
    } else if (!m_id->isEmpty()) {
        object["id"] = JsonCoding::toStdString(*m_id);
    }
    return object;
}

QByteArray JsonRpcMessage::encoded() const
{
    return JsonCoding::dump(toJson());
}

JsonRpcMessage::Envelope JsonRpcMessage::decodeEnvelope(const Json& object)
{
    const auto versionMember = object.find("jsonrpc");
    if (versionMember == object.end() || versionMember->is_null()) {
        return {noID, JsonRpcFields::missingKey("jsonrpc")};
    }
    if (!versionMember->is_string()) {
        return {noID, JsonRpcFields::wrongType("jsonrpc", "a string")};
    }
    if (versionMember->get_ref<const std::string&>() != version) {
        return {noID, QStringLiteral("Wrong jsonrpc version ") +
                          JsonCoding::toQString(versionMember->get_ref<const std::string&>())};
    }
    // An integer id is taken first and becomes its decimal text; anything that is neither an integer nor a string
    // (true, 1.5, an object) makes the message undecodable.
    const auto idMember = object.find("id");
    if (idMember == object.end() || idMember->is_null()) {
        return {noID, std::nullopt};
    }
    if (const std::optional<qint64> number = JsonRpcFields::integralValue(*idMember)) {
        return {QString::number(*number), std::nullopt};
    }
    const auto text = JsonRpcFields::optionalString(object, "id");
    if (!text.ok) {
        return {noID, text.error};
    }
    // The value is present here: a missing or null id returned above, and `ok` rules out a wrong
    // type.
    return {*text.value, std::nullopt};
}

QString JsonRpcMessage::notAnObject()
{
    return QStringLiteral("JSON-RPC message is not an object");
}
