#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One HTTP/1.1 POST on the calling thread, without an event loop: the telemetry workers send one request at a time
// and must be able to give up between two short waits (the user switched telemetry off, the time-out passed, the
// program is stopping). https is verified against the system's anchors; callers allow plain http for loopback hosts
// only.
class HttpPost final {
public:
    struct Reply final {
        int status = 0;
        // Names in lower case, in arrival order.
        QList<QPair<QByteArray, QByteArray>> headers;
        // At most maximumReplyBodyBytes of it.
        QByteArray body;

        // The value of the first header of that name (lower case), empty when absent.
        QByteArray header(const QByteArray& name) const;
    };

    // How far a request that brought no reply got, for the log: a reply lost on the way is told apart from a service
    // that never answered.
    struct Failure final {
        enum class Stage { connecting, sending, awaitingReply, malformedReply };
        Stage stage = Stage::connecting;
        // What the socket said when the connection failed or closed; empty when the caller gave up.
        QString socketError;

        // E.g. "while waiting for the reply (the remote host closed the connection)".
        QString description() const;
    };

    HttpPost() = delete;

    // Nothing when the connection fails, the reply is malformed or `shouldGiveUp` answers true; it is asked between
    // waits of at most pollInterval. `madeProgress`, when given, is called whenever the connection is made, request
    // bytes leave or reply bytes arrive, so that a caller can give up on a peer that has gone silent. `failure`, when
    // given, learns how far a request without a reply got.
    static std::optional<Reply> send(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers,
                                     const QByteArray& body, const std::function<bool()>& shouldGiveUp,
                                     const std::function<void()>& madeProgress = {}, Failure* failure = nullptr);

    static constexpr int pollIntervalMs = 20;
    // A reply head larger than this is not the service's.
    static constexpr qsizetype maximumReplyHeadBytes = 64 * 1024;
    // Services answer a POST with a short text; more is cut off.
    static constexpr qsizetype maximumReplyBodyBytes = 64 * 1024;
};
