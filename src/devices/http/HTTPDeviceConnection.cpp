#include "devices/http/HTTPDeviceConnection.h"

#include "foundation/logging/Logger.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

namespace {

// The errors Qt derives from a complete HTTP answer with an error status (404, 500, ...). Every other error means
// the answer did not arrive whole: the connection failed, broke off or timed out.
bool isStatusError(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    return (error >= E::ContentAccessDenied && error <= E::UnknownContentError && error != E::ContentReSendError) ||
           (error >= E::ProtocolUnknownError && error < E::ProtocolFailure) ||
           (error >= E::InternalServerError && error <= E::UnknownServerError) ||
           error == E::ProxyAuthenticationRequiredError;
}

TransportError networkError(const QNetworkReply& reply)
{
    return TransportError{QStringLiteral("QNetworkReply"), reply.error(), reply.errorString(), {}};
}

} // namespace

QString HTTPDeviceConnection::errorDomain()
{
    return QStringLiteral("HTTPDeviceConnection");
}

HTTPDeviceConnection::HTTPDeviceConnection(Preferences preferences, QObject* parent)
    : RequestSendable(parent), m_preferences(preferences), m_session(new QNetworkAccessManager(this))
{
    m_session->setProxy(QNetworkProxy::NoProxy);
}

HTTPDeviceConnection::~HTTPDeviceConnection()
{
    // The owner is going away: its pending replies must not reach it, so they are cut loose before they end.
    const QList<QNetworkReply*> replies = m_pending.keys();
    m_pending.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

bool HTTPDeviceConnection::send(const std::shared_ptr<DeviceRequest>& request, Completion completion)
{
    if (isInSendLogList(*request)) {
        logWillSendRequest(*request, std::nullopt);
    }
    const UrlRequest urlRequest = request->urlRequest(m_preferences.seconds(DefaultsKey::httpRequestTimeout));
    QNetworkReply* reply = urlRequest.body
                               ? m_session->sendCustomRequest(urlRequest.request, urlRequest.method, *urlRequest.body)
                               : m_session->sendCustomRequest(urlRequest.request, urlRequest.method);
    m_pending.insert(reply, Pending{request, std::move(completion)});
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) { watchSize(reply, received, total); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    return true;
}

void HTTPDeviceConnection::cancelAllRequests()
{
    for (QNetworkReply* reply : m_pending.keys()) {
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
}

void HTTPDeviceConnection::watchSize(QNetworkReply* reply, qint64 received, qint64 total)
{
    // The announced length stops an oversized answer before its body is read at all.
    if (received <= maximumReplySize && total <= maximumReplySize) {
        return;
    }
    const auto pending = m_pending.find(reply);
    if (pending != m_pending.end() && !pending->oversized) {
        pending->oversized = true;
        reply->abort();
    }
}

void HTTPDeviceConnection::finish(QNetworkReply* reply)
{
    reply->deleteLater();
    const auto found = m_pending.find(reply);
    if (found == m_pending.end()) {
        return;
    }
    const Pending pending = *found;
    m_pending.erase(found);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered = !pending.oversized && status.isValid() &&
                          (reply->error() == QNetworkReply::NoError || isStatusError(reply->error()));
    if (!answered) {
        const TransportError error =
            pending.oversized
                ? TransportError{errorDomain(),
                                 static_cast<qint64>(ErrorCode::replyTooLarge),
                                 QStringLiteral("the reply is larger than %1 bytes").arg(maximumReplySize),
                                 {}}
                : networkError(*reply);
        LD_LOG(Error, Network,
               QStringLiteral("got error %1 for %2").arg(error.text(), requestDescription(*pending.request)));
        pending.completion(std::nullopt, std::nullopt, error);
        return;
    }
    HttpResponse response{status.toInt(), reply->rawHeaderPairs()};
    pending.completion(reply->readAll(), response, std::nullopt);
}
