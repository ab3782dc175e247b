/*
 * Builds JSON-RPC error objects, converts them to and from JSON and describes them to users. The
 * named factories and the decoder feed one constructor, which stores the code, message and data
 * unchecked. The user-facing text is derived from the code at each call, so it follows the current
 * translation. Absent message and data stay distinct from present ones throughout, which lets an
 * error decoded from JSON be written back with the same optional members.
 */
#include "securechannel/jsonrpc/JsonRpcError.h"

#include "securechannel/jsonrpc/JsonRpcFields.h"

#include <QCoreApplication>

namespace {

// The prefix of the description for a code, as a source text of the translation table.
const char* descriptionPrefix(qint64 code)
{
    // The named codes lie inside the reserved range tested further down, so they have to be
    // matched first.
    switch (code) {
    case JsonRpcError::parseErrorCode:
        return QT_TRANSLATE_NOOP("JsonRpcError", "Parse error from JSON-RPC API");
    case JsonRpcError::invalidRequestCode:
        return QT_TRANSLATE_NOOP("JsonRpcError", "Invalid request error from JSON-RPC API");
    case JsonRpcError::methodNotFoundCode:
        return QT_TRANSLATE_NOOP("JsonRpcError", "Method not found error from JSON-RPC API");
    case JsonRpcError::invalidParametersCode:
        return QT_TRANSLATE_NOOP("JsonRpcError", "Invalid parameters error from JSON-RPC API");
    case JsonRpcError::internalErrorCode:
        return QT_TRANSLATE_NOOP("JsonRpcError", "Internal server error from JSON-RPC API");
    default:
        break;
    }
    // This range sits inside the next one and must be tested before it. -32050 gives the server
    // text, -32500 falls through to the unknown text, and 42 or -1 gets the client text.
    if (code >= -32099 && code <= -32000) {
        return QT_TRANSLATE_NOOP("JsonRpcError", "Server error from JSON-RPC API");
    }
    if (code >= -32768 && code <= -32000) {
        return QT_TRANSLATE_NOOP("JsonRpcError", "Unknown error from JSON-RPC API");
    }
    return QT_TRANSLATE_NOOP("JsonRpcError", "Client error from JSON-RPC API");
}

} // namespace

JsonRpcError::JsonRpcError(qint64 code, std::optional<QString> message, std::optional<Json> data)
    : m_code(code), m_message(std::move(message)), m_data(std::move(data))
{
}

JsonRpcError JsonRpcError::parseError(const QString& message, std::optional<Json> data)
{
    return {parseErrorCode, message, std::move(data)};
}

JsonRpcError JsonRpcError::invalidRequest(const QString& message, std::optional<Json> data)
{
    return {invalidRequestCode, message, std::move(data)};
}

JsonRpcError JsonRpcError::methodNotFound(const QString& message, std::optional<Json> data)
{
    return {methodNotFoundCode, message, std::move(data)};
}

JsonRpcError JsonRpcError::invalidParameters(const QString& message, std::optional<Json> data)
{
    return {invalidParametersCode, message, std::move(data)};
}

JsonRpcError JsonRpcError::internalError()
{
    // With no message, the description is the prefix and a full stop: "Internal server error from
    // JSON-RPC API." when untranslated.
    return {internalErrorCode, std::nullopt, std::nullopt};
}

JsonRpcError JsonRpcError::applicationSpecificError(qint64 code, const QString& message, std::optional<Json> data)
{
    // The description depends on the number alone, so -32601 passed here reads the same as an
    // error from methodNotFound().
    return {code, message, std::move(data)};
}

QString JsonRpcError::errorDomain()
{
    return QStringLiteral("com.trandel.ld.json-rpc");
}

std::optional<QByteArray> JsonRpcError::dataJSON() const
{
    return JsonRpcFields::encodedMember(m_data);
}

QString JsonRpcError::localizedDescription() const
{
    //: Prefix for error from device (JSON-RPC), either get a '.' or ': ' and additional message appended.
    const QString prefix = QCoreApplication::translate("JsonRpcError", descriptionPrefix(m_code));
    // Tests presence, not content: an empty message still adds ": ". Code -32602 with "bad id"
    // reads "Invalid parameters error from JSON-RPC API: bad id" when untranslated.
    if (m_message) {
        return prefix + QStringLiteral(": ") + *m_message;
    }
    return prefix + QLatin1Char('.');
}

std::optional<QString> JsonRpcError::debugDescription() const
{
    if (!m_data) {
        return std::nullopt;
    }
    return QString::fromUtf8(JsonCoding::dump(JsonRpcFields::writable(*m_data)));
}

Json JsonRpcError::toJson() const
{
    // The code is written every time; the other two members appear just when set, so the receiver
    // can tell an absent one from an empty one.
    Json object = {{"code", m_code}};
    if (m_message) {
        object["message"] = JsonCoding::toStdString(*m_message);
    }
    if (m_data) {
        object["data"] = JsonRpcFields::writable(*m_data);
    }
    return object;
}

Decoded<JsonRpcError> JsonRpcError::fromJson(const Json& object)
{
    if (!object.is_object()) {
        return DecodeError{QStringLiteral("JSON-RPC error is not an object")};
    }
    const auto code = JsonRpcFields::optionalInteger(object, "code");
    // Covers a code that is present but unusable; the next check covers one that was not given,
    // which the optional reader accepts but an error object may not lack.
    if (!code.ok) {
        return DecodeError{code.error};
    }
    if (!code.value) {
        return DecodeError{JsonRpcFields::missingKey("code")};
    }
    auto message = JsonRpcFields::optionalString(object, "message");
    if (!message.ok) {
        return DecodeError{message.error};
    }
    // Unlike the other members, "data": null is kept as the null value: only a missing key means no data.
    const auto data = object.find("data");
    // {"code": 1, "data": null} yields data holding null, which toJson() writes out again;
    // {"code": 1} yields no data and no such member.
    std::optional<Json> value = data == object.end() ? std::nullopt : std::optional<Json>(*data);
    return std::make_unique<JsonRpcError>(*code.value, std::move(message.value), std::move(value));
}
