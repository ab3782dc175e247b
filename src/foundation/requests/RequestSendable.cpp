#include "foundation/requests/RequestSendable.h"

#include "foundation/logging/LogLineText.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/Utf8Text.h"
#include "foundation/requests/ZlibInflate.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// Requests by method and path: the GET requests in one column, the PUT and POST requests in the other.
struct RequestList {
    std::vector<RequestUrl> forGet;
    std::vector<RequestUrl> forPutAndPost;

    bool contains(const DeviceRequest& request) const
    {
        const std::optional<RequestUrl> path = request.requestUrl();
        if (!path) {
            return false;
        }
        const std::vector<RequestUrl>& paths = request.method() == RequestMethod::get ? forGet : forPutAndPost;
        return std::find(paths.cbegin(), paths.cend(), *path) != paths.cend();
    }
};

// Light-value reads and uploads and pairing changes often answer with bodies that are not the record (an empty or
// partial reply); that is normal for them.
const RequestList& quietDecodeList()
{
    static const RequestList list{
        {RequestUrl::lights},
        {RequestUrl::lights, RequestUrl::lightsSettings, RequestUrl::blePairing},
    };
    return list;
}

const RequestList& replyLogList()
{
    static const RequestList list{
        {RequestUrl::blePairing},
        {RequestUrl::lights, RequestUrl::blePairing, RequestUrl::firmwareUpdatePrepare,
         RequestUrl::firmwareUpdateExecute},
    };
    return list;
}

const RequestList& sendLogList()
{
    static const RequestList list{
        {RequestUrl::blePairing},
        {RequestUrl::lights, RequestUrl::accessoryInfo, RequestUrl::blePairing, RequestUrl::firmwareUpdatePrepare,
         RequestUrl::firmwareUpdateExecute},
    };
    return list;
}

QString pathText(const DeviceRequest& request)
{
    const std::optional<RequestUrl> path = request.requestUrl();
    return path ? rawValue(*path) : QString();
}

// Bodies in log lines are cut to this many characters: a light's reply is small, and a hostile one must not put
// megabytes into every line.
constexpr qsizetype maximumLoggedBody = 2048;
// The program's own deflated uploads are far smaller.
constexpr qsizetype maximumInflatedBody = 1024 * 1024;

QString textOrEmpty(const QByteArray& bytes)
{
    return LogLineText::shortened(utf8Text(bytes).value_or(QString()), maximumLoggedBody);
}

QString bodyText(const DeviceRequest& request, const std::optional<QByteArray>& body)
{
    if (!body) {
        return {};
    }
    if (!request.isDeflated()) {
        return textOrEmpty(*body);
    }
    return textOrEmpty(ZlibInflate::inflated(*body, maximumInflatedBody).data.value_or(body->toBase64()));
}

} // namespace

RequestSendable::RequestSendable(QObject* parent) : QObject(parent) {}

RequestSendable::~RequestSendable() = default;

bool RequestSendable::sendRequest(const std::shared_ptr<DeviceRequest>& request, Completion httpCompletionHandler)
{
    QPointer<RequestSendable> connection(this);
    return send(request, [connection, request, completion = std::move(httpCompletionHandler)](
                             const std::optional<QByteArray>& body, const std::optional<HttpResponse>& response,
                             const std::optional<TransportError>& error) {
        // A light that dropped its connection has dropped its pending replies with it: nothing is logged or called.
        if (connection) {
            receiveReply(*request, completion, body, response, error);
        }
    });
}

bool RequestSendable::sendDecodingRequest(const std::shared_ptr<DeviceRequest>& request, const char* replyTypeName,
                                          bool decodeFailureExpected, DecodeStep decode, DeliverStep deliver)
{
    // sendRequest() already drops the reply once the connection is gone, so nothing here runs after that.
    return sendRequest(request, [request, replyTypeName, decodeFailureExpected, decode = std::move(decode),
                                 deliver = std::move(deliver)](const std::optional<QByteArray>& body,
                                                               const std::optional<HttpResponse>& response,
                                                               const std::optional<TransportError>& error) {
        receiveDecodableReply(*request, replyTypeName, decodeFailureExpected, decode, deliver, body, response, error);
    });
}

void RequestSendable::receiveReply(const DeviceRequest& request, const Completion& completion,
                                   const std::optional<QByteArray>& body, const std::optional<HttpResponse>& response,
                                   const std::optional<TransportError>& error)
{
    if (!response) {
        LD_LOG(Error, Network,
               QStringLiteral("got a %1 response for %2").arg(QStringLiteral("nil"), requestDescription(request)));
        completion(body, std::nullopt, error);
        return;
    }
    // Statuses are only logged here; what one means (202 accepted, 400 rejected, 403 forbidden) is the caller's.
    if (response->statusCode < 200 || response->statusCode > 299) {
        LD_LOG(Default, Network,
               QStringLiteral("got %1 %2 for %3")
                   .arg(QString::number(response->statusCode), HttpResponse::localizedString(response->statusCode),
                        requestDescription(request)));
    }
    completion(body, response, error);
}

void RequestSendable::receiveDecodableReply(const DeviceRequest& request, const char* replyTypeName,
                                            bool decodeFailureExpected, const DecodeStep& decode,
                                            const DeliverStep& deliver, const std::optional<QByteArray>& body,
                                            const std::optional<HttpResponse>& response,
                                            const std::optional<TransportError>& error)
{
    if (!body) {
        LD_LOG(Error, Network,
               QStringLiteral("got no data in response to %1 request").arg(requestDescription(request)));
        deliver(response, error);
        return;
    }
    logReceivedResponse(request, *body);
    const std::optional<QString> failure = decode(*body);
    if (failure && !decodeFailureExpected) {
        LD_LOG(Error, Network,
               QStringLiteral("could not decode respose from %1 request to %2: %3")
                   .arg(requestDescription(request), QLatin1String(replyTypeName), *failure));
        LD_LOG(Error, Network, QStringLiteral("received JSON:\n%1").arg(textOrEmpty(*body)));
    }
    // The decoding error stays in the log; the caller recognises the failure by the missing record.
    deliver(response, error);
}

QString RequestSendable::requestDescription(const DeviceRequest& request)
{
    return QStringLiteral("%1 %2").arg(rawValue(request.method()), request.url().toString(QUrl::FullyEncoded));
}

void RequestSendable::logReceivedResponse(const DeviceRequest& request, const QByteArray& data)
{
    if (!isInReplyLogList(request)) {
        return;
    }
    public_os_log(
        LogCategory::Network, LogLevel::Info,
        QStringLiteral("got response %1 %2 %3").arg(rawValue(request.method()), pathText(request), textOrEmpty(data)));
}

void RequestSendable::logWillSendRequest(const DeviceRequest& request, const std::optional<QByteArray>& body)
{
    public_os_log(LogCategory::Network, LogLevel::Info,
                  QStringLiteral("will send request %1 %2 %3")
                      .arg(rawValue(request.method()), pathText(request), bodyText(request, body)));
}

bool RequestSendable::isInQuietDecodeList(const DeviceRequest& request)
{
    return quietDecodeList().contains(request);
}

bool RequestSendable::isInReplyLogList(const DeviceRequest& request)
{
    return replyLogList().contains(request);
}

bool RequestSendable::isInSendLogList(const DeviceRequest& request)
{
    return sendLogList().contains(request);
}
