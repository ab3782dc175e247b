#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/EmptyResponse.h"
#include "foundation/requests/HttpResponse.h"
#include "foundation/requests/TransportError.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one way everything above the transports speaks to a light. Each connection (HTTP, USB, secure WebSocket)
// implements send(); sendRequest() and sendRequestReturningResponse() are shared: they log unsuccessful statuses,
// decode reply bodies into records and log the bodies of a fixed set of requests.
//
// Replies are judged by the caller: a failed request or an undecodable body reaches the caller as an absent value
// beside the response, never as an exception. The layer holds the connection weakly: once the connection object
// is gone, a late reply is neither logged nor handed on.
//
// Reply types provide `static Decoded<T> decode(const QByteArray&, const DecodingOptions&)` and a meta object
// (QObject records or Q_GADGET) whose class name appears in the log.
class RequestSendable : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequestSendable)

public:
    // Called once per request, on the main thread.
    using Completion =
        std::function<void(const std::optional<QByteArray>& body, const std::optional<HttpResponse>& response,
                           const std::optional<TransportError>& error)>;
    template <typename T>
    using ReplyCompletion = std::function<void(std::unique_ptr<T> record, const std::optional<HttpResponse>& response,
                                               const std::optional<TransportError>& error)>;

    ~RequestSendable() override;

    // Hands the request to the transport; true when it got there. The completion then runs exactly once.
    virtual bool send(const std::shared_ptr<DeviceRequest>& request, Completion completion) = 0;

    // Sends through send() and logs a status outside 200 to 299 or a reply without HTTP response; returns what
    // send() returned.
    bool sendRequest(const std::shared_ptr<DeviceRequest>& request, Completion httpCompletionHandler);

    // Sends and decodes the reply body as T with the light's temperature handling and brightness limits. The
    // completion gets the record or nothing (no body, or a body that does not decode), the response and the
    // transport error as received.
    template <typename T>
    bool sendRequestReturningResponse(const std::shared_ptr<DeviceRequest>& request, bool ignoreTemperature,
                                      double minimumBrightness, double maximumBrightness,
                                      ReplyCompletion<T> httpCompletionHandler);

    // "<method> <absolute URL>", as every request log line shows a request.
    static QString requestDescription(const DeviceRequest& request);

    // For requests whose replies are logged: "got response <method> <path> <body>".
    static void logReceivedResponse(const DeviceRequest& request, const QByteArray& data);

    // Whether a body that does not decode as T is normal for this request and so not worth an error line.
    template <typename T> static bool isDecodeFailureExpected(const DeviceRequest& request)
    {
        return std::is_same_v<T, EmptyResponse> || isInQuietDecodeList(request);
    }

    // "will send request <method> <path> <body>", called by a connection just before it sends. A deflated body is
    // shown inflated, or in Base64 when it does not inflate.
    static void logWillSendRequest(const DeviceRequest& request, const std::optional<QByteArray>& body);

    // Fixed lists of requests, by method and path. Replies to the quiet-decode list may not decode without an
    // error line; the reply-log list has its reply bodies logged; the HTTP and USB connections log the sending of
    // the send-log list only.
    static bool isInQuietDecodeList(const DeviceRequest& request);
    static bool isInReplyLogList(const DeviceRequest& request);
    static bool isInSendLogList(const DeviceRequest& request);

protected:
    explicit RequestSendable(QObject* parent = nullptr);

private:
    // Decodes a body into the caller's record; answers the decoding error's text on failure.
    using DecodeStep = std::function<std::optional<QString>(const QByteArray& body)>;
    using DeliverStep =
        std::function<void(const std::optional<HttpResponse>& response, const std::optional<TransportError>& error)>;

    bool sendDecodingRequest(const std::shared_ptr<DeviceRequest>& request, const char* replyTypeName,
                             bool decodeFailureExpected, DecodeStep decode, DeliverStep deliver);

    // The reply handlers of sendRequest() and of sendRequestReturningResponse().
    static void receiveReply(const DeviceRequest& request, const Completion& completion,
                             const std::optional<QByteArray>& body, const std::optional<HttpResponse>& response,
                             const std::optional<TransportError>& error);
    static void receiveDecodableReply(const DeviceRequest& request, const char* replyTypeName,
                                      bool decodeFailureExpected, const DecodeStep& decode, const DeliverStep& deliver,
                                      const std::optional<QByteArray>& body,
                                      const std::optional<HttpResponse>& response,
                                      const std::optional<TransportError>& error);
};

template <typename T>
bool RequestSendable::sendRequestReturningResponse(const std::shared_ptr<DeviceRequest>& request,
                                                   bool ignoreTemperature, double minimumBrightness,
                                                   double maximumBrightness, ReplyCompletion<T> httpCompletionHandler)
{
    const DecodingOptions options{ignoreTemperature, minimumBrightness, maximumBrightness};
    auto record = std::make_shared<std::unique_ptr<T>>();
    DecodeStep decode = [record, options](const QByteArray& body) -> std::optional<QString> {
        Decoded<T> decoded = T::decode(body, options);
        if (!decoded) {
            return decoded.error();
        }
        *record = decoded.take();
        return std::nullopt;
    };
    DeliverStep deliver = [record, completion = std::move(httpCompletionHandler)](
                              const std::optional<HttpResponse>& response, const std::optional<TransportError>& error) {
        completion(std::move(*record), response, error);
    };
    return sendDecodingRequest(request, T::staticMetaObject.className(), isDecodeFailureExpected<T>(*request),
                               std::move(decode), std::move(deliver));
}
