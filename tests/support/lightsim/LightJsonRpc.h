#pragma once

#include "tests/support/lightsim/HttpMessages.h"
#include "tests/support/lightsim/LightState.h"

#include "foundation/json/JsonCoding.h"

#include <QByteArray>

#include <optional>

// The JSON-RPC side of a secure simulated light, free of sockets: it turns the frames a client sends into requests
// of the light's API and the API's answers into the frames a light sends back. It is written against the wire form
// alone and shares no code with the application's own JSON-RPC classes, so that a test sees when both sides agree
// on a mistake.
//
// A text frame is a request: "get.", "put." or "post." followed by the path with dots for slashes
// ("put.velbrin.lights" is PUT /velbrin/lights) and the body as "params". A binary frame is a firmware piece: its
// byte offset as a signed 32-bit little-endian number, then the bytes.
class LightJsonRpc final {
public:
    LightJsonRpc() = delete;

    struct Incoming final {
        Json id; // as sent (text or number); null for a frame the light cannot read
        HttpRequest request;
    };

    // A request of the API, or the frame to answer at once when the text is no usable request.
    struct Reading final {
        std::optional<Incoming> incoming;
        QByteArray errorReply;
    };

    static Reading readText(const QByteArray& text);

    // The firmware-data request the frame stands for; none for a frame shorter than its offset.
    static std::optional<HttpRequest> readFirmwareFrame(const QByteArray& frame);

    // The reply to the request with this id: the answer's document as "result" for a 2xx status (no "result" for an
    // empty body), else an error whose code says what kind of refusal it was.
    static QByteArray reply(const Json& id, const LightHttpResponse& response, const QString& rejection);

    // The notification a light pushes when the document changes; none for documents that have no notification.
    static std::optional<QByteArray> notification(LightDocument document, const Json& value);

    // Error codes of the light's replies.
    static constexpr int parseErrorCode = -32700;
    static constexpr int invalidRequestCode = -32600;
    static constexpr int methodNotFoundCode = -32601;
    static constexpr int invalidParametersCode = -32602;
    static constexpr int forbiddenCode = -32000;
};
