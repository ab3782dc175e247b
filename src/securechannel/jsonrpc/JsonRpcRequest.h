#pragma once

#include "securechannel/jsonrpc/JsonRpcMessage.h"

// A JSON-RPC request: a method with optional parameters. The method may be missing in a received request; its
// receiver checks it.
//
// A `binary` request carries raw bytes in `params` (a binary Json value) that the sender transmits as one binary
// frame instead of encoding the request; the flag is never written or read. A discarded Json as `params` stands for
// the empty value, which is left out like absent parameters.
class JsonRpcRequest : public JsonRpcMessage {
public:
    JsonRpcRequest(std::optional<QString> method, std::optional<Json> params, bool binary, std::optional<QString> id);

    const std::optional<QString>& method() const { return m_method; }
    const std::optional<Json>& params() const { return m_params; }
    bool binary() const { return m_binary; }

    Json toJson() const override;

    static Decoded<JsonRpcRequest> fromJson(const Json& object);
    static Decoded<JsonRpcRequest> decodeRequest(const QByteArray& bytes);

    // The id for the next request sent in this process: "1", "2", ... as decimal text, never "0", unique across
    // threads. After the largest 64-bit value the count starts again at 1.
    static QString nextIdentifier();

protected:
    // For notifications, which are made only from a method and parameters.
    JsonRpcRequest(std::optional<QString> method, std::optional<Json> params);

private:
    std::optional<QString> m_method;
    std::optional<Json> m_params;
    bool m_binary;
};
