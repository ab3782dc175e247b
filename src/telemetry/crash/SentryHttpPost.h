#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>

// One HTTP/1.1 POST on the calling thread, without an event loop: the crash-report worker sends one envelope at a
// time and must be able to give up between two short waits (the user switched reporting off, the time-out passed).
// https is verified against the system's anchors; plain http only reaches the loopback hosts the DSN allows.
class SentryHttpPost final {
public:
    struct Reply final {
        int status = 0;
        // The two headers the service limits senders with; empty when absent.
        QByteArray retryAfter;
        QByteArray rateLimits;
    };

    SentryHttpPost() = delete;

    // Nothing when the connection fails, the reply is malformed or `shouldGiveUp` answers true; it is asked between
    // waits of at most pollInterval.
    static std::optional<Reply> send(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers,
                                     const QByteArray& body, const std::function<bool()>& shouldGiveUp);

    static constexpr int pollIntervalMs = 20;
    // A reply head larger than this is not the service's.
    static constexpr qsizetype maximumReplyHeadBytes = 64 * 1024;
};
