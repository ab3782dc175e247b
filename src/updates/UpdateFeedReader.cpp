/*
 * Downloads a feed and gives its completion either the parsed items or a text saying why there are
 * none. fetch() checks the address, starts the request and connects the reply to the redirect
 * check, the capped reading, the time-out and finish(). A cut-off aborts the reply, which then
 * finishes like any other, and outcome() turns the state reached into the result. m_reply marks
 * the current transfer, and signals of another one are ignored.
 */
#include "updates/UpdateFeedReader.h"

#include "foundation/requests/ServiceAddress.h"
#include "platform/Clock.h"
#include "updates/AppcastParser.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

UpdateFeedReader::UpdateFeedReader(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_network(new QNetworkAccessManager(this))
{
}

UpdateFeedReader::~UpdateFeedReader()
{
    // Disconnected first, because abort() makes the reply emit finished(), and the completion must
    // not be called from a reader that is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool UpdateFeedReader::isFetching() const
{
    return m_reply != nullptr;
}

void UpdateFeedReader::fetch(const QUrl& address, Completion completion)
{
    if (QNetworkReply* earlier = std::exchange(m_reply, nullptr)) {
        earlier->disconnect(this);
        earlier->abort();
        earlier->deleteLater();
    }
    m_completion = std::move(completion);
    m_body.clear();
    m_abortReason.clear();
    if (const QString refusal = ServiceAddress::refusal(address); !refusal.isEmpty()) {
        // Called before fetch() returns, with m_reply still null. The completion is moved out
        // first, so it may itself start another fetch.
        std::exchange(m_completion, {})(QStringLiteral("the feed address is refused: %1").arg(refusal));
        return;
    }

    QNetworkRequest request(address);
    // Every step of a redirect is held to the rule of the first address: Qt's own policies would let an http feed
    // on loopback lead to plain http elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QCoreApplication::applicationName() + QLatin1Char('/') + QCoreApplication::applicationVersion());
    request.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, text/xml;q=0.8");
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;

    const auto cutOff = [this, reply](const QString& reason) {
        // The first reason wins, and a time-out left over from a replaced transfer does nothing.
        // The reason is stored before abort(), since finish() may read it before that call
        // returns.
        if (reply == m_reply && m_abortReason.isEmpty()) {
            m_abortReason = reason;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::redirected, this, [reply, cutOff](const QUrl& target) {
        if (const QString refusal = ServiceAddress::refusal(target); !refusal.isEmpty()) {
            cutOff(QStringLiteral("a redirect of the feed is refused: %1").arg(refusal));
            return;
        }
        emit reply->redirectAllowed();
    });
    // Read as it arrives, and only up to the cap: a feed that never ends costs no more than that.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, cutOff] {
        // One byte beyond the cap is asked for, so that a body of exactly the cap passes and a
        // longer one is noticed.
        m_body += reply->read(AppcastParser::maximumFeedBytes + 1 - m_body.size());
        if (m_body.size() > AppcastParser::maximumFeedBytes) {
            cutOff(QStringLiteral("the feed is larger than %1 bytes").arg(AppcastParser::maximumFeedBytes));
        }
    });
    m_clock.singleShot(timeout, reply, [cutOff] {
        cutOff(QStringLiteral("the feed did not arrive within %1 s").arg(timeout.count()));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void UpdateFeedReader::finish(QNetworkReply* reply)
{
    if (reply != m_reply) {
        return;
    }
    // Cleared before the completion runs, so that isFetching() is already false there and a new
    // fetch can begin. The reply is only marked for deletion: its own signal is being handled, and
    // outcome() still reads from it.
    m_reply = nullptr;
    reply->deleteLater();
    const Result result = outcome(*reply);
    // The state of this transfer is emptied before the completion is called; doing it afterwards
    // would wipe that of a fetch started from within it.
    m_body.clear();
    m_abortReason.clear();
    std::exchange(m_completion, {})(result);
}

UpdateFeedReader::Result UpdateFeedReader::outcome(QNetworkReply& reply)
{
    // Comes first because an aborted reply also carries an error of its own, which would hide the
    // actual reason.
    if (!m_abortReason.isEmpty()) {
        return m_abortReason;
    }
    // A server that answered is named by its status; Qt reports an error status as a transfer error too.
    if (const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        return QStringLiteral("the feed's server answered with status %1").arg(status.toInt());
    }
    if (reply.error() != QNetworkReply::NoError) {
        return QStringLiteral("the feed could not be fetched: %1").arg(reply.errorString());
    }
    // Takes the bytes that readyRead() has not delivered yet, within the same limit.
    m_body += reply.read(AppcastParser::maximumFeedBytes + 1 - m_body.size());
    return AppcastParser::parse(m_body);
}
