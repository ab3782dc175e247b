#pragma once

#include "foundation/config/Preferences.h"
#include "foundation/requests/RequestSendable.h"

#include <QHash>

class QNetworkAccessManager;
class QNetworkReply;

// The plain-HTTP transport of one light on the local network, with a network access manager of its own (nothing
// stored on disk, no proxy: a light is only ever reached directly). Completions run on the main thread.
//
// A reply counts as an HTTP answer (a response, no error) only when it arrived whole; a connection that breaks
// mid-reply, a timeout ("httpRequestTimeout" without any data) or a body larger than maximumReplySize reaches the
// caller as a transport error without body or response, so a half document is never taken for the light's state.
class HTTPDeviceConnection final : public RequestSendable {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HTTPDeviceConnection)

public:
    static constexpr qint64 maximumReplySize = 1024 * 1024;
    // The error domain of failures found here rather than by the network stack.
    static QString errorDomain();
    enum class ErrorCode { replyTooLarge = 1 };

    // Every request's timeout is "httpRequestTimeout" of the preferences as it stands when the request is sent.
    explicit HTTPDeviceConnection(Preferences preferences, QObject* parent = nullptr);
    // Drops the outstanding requests without calling their completions.
    ~HTTPDeviceConnection() override;

    bool send(const std::shared_ptr<DeviceRequest>& request, Completion completion) override;

    // Cancels every outstanding request; their completions run afterwards from the event loop with a cancellation
    // error, never inside this call.
    void cancelAllRequests();

    int outstandingRequestCount() const { return static_cast<int>(m_pending.size()); }

private:
    struct Pending {
        std::shared_ptr<DeviceRequest> request;
        Completion completion;
        bool oversized = false;
    };

    void watchSize(QNetworkReply* reply, qint64 received, qint64 total);
    void finish(QNetworkReply* reply);

    Preferences m_preferences;
    QNetworkAccessManager* m_session;
    QHash<QNetworkReply*, Pending> m_pending;
};
