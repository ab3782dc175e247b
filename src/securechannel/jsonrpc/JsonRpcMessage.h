#pragma once

#include "foundation/json/JsonCoding.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The envelope shared by every JSON-RPC 2.0 message: the protocol version and the id.
//
// Ids are text throughout: a received integer id becomes its decimal text, and a message without an id holds the
// empty text `noID`, which is never written. Only a message that code builds without an id has none at all; it is
// written with "id": null. Messages are immutable once built.
class JsonRpcMessage {
public:
    static inline const QString noID{};

    virtual ~JsonRpcMessage() = default;

    // Always "2.0": decoding refuses any other version.
    QString jsonrpc() const;
    const std::optional<QString>& id() const { return m_id; }

    virtual Json toJson() const;

    // The compact wire form of toJson().
    QByteArray encoded() const;

protected:
    explicit JsonRpcMessage(std::optional<QString> id);
    JsonRpcMessage(const JsonRpcMessage&) = default;
    JsonRpcMessage& operator=(const JsonRpcMessage&) = default;

    // Reads "jsonrpc" and "id" of a received object. The id is `noID` when the member is missing or null.
    struct Envelope final {
        QString id;
        std::optional<QString> error;
    };
    static Envelope decodeEnvelope(const Json& object);

    // The failure text for a received value that is no JSON object.
    static QString notAnObject();

private:
    std::optional<QString> m_id;
};
