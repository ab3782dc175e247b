#pragma once

#include "updates/AppcastParser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class Clock;
class QNetworkAccessManager;
class QNetworkReply;

// Fetches and reads one update feed at a time. The address must be https (plain http only to a loopback host, a
// local test feed), and so must every address a redirect leads to; the body may not grow beyond the parser's cap
// (the transfer is cut off there), and the whole fetch must end within the time-out of the clock. A fetch asked for
// while one runs replaces it: the earlier one's completion is never called.
//
// Main thread only.
class UpdateFeedReader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateFeedReader)

public:
    static constexpr std::chrono::seconds timeout{30};
    static constexpr int maximumRedirects = 5;

    // The items of the feed, or why there are none.
    using Result = AppcastParser::Result;
    using Completion = std::function<void(const Result& result)>;

    // The clock outlives the reader.
    explicit UpdateFeedReader(Clock& clock, QObject* parent = nullptr);
    ~UpdateFeedReader() override;

    void fetch(const QUrl& address, Completion completion);
    bool isFetching() const;

private:
    void finish(QNetworkReply* reply);
    Result outcome(QNetworkReply& reply);

    Clock& m_clock;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    Completion m_completion;
    QByteArray m_body;
    // Why the transfer was cut off, when it was.
    QString m_abortReason;
};
