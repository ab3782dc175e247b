/*
 * Keeps the completion handlers of requests that await an answer, each with its own timeout. add()
 * stores an entry and starts its timer; an answer, a failure or the timeout then goes through
 * complete(), which takes the entry out and runs its handler once. While a firmware update runs,
 * find() relaxes the match by id.
 */
#include "securechannel/websocket/PendingRequests.h"

#include "foundation/logging/Logger.h"
#include "platform/Clock.h"

#include <QNetworkReply>

#include <algorithm>

struct PendingRequests::Pending final {
    QString identifier;
    bool isFirmwareUpdateDataRequest = false;
    // The timeout runs while this object lives.
    std::unique_ptr<QObject> timeoutContext = std::make_unique<QObject>();
    RequestSendable::Completion completed;
};

PendingRequests::PendingRequests(Clock& clock) : m_clock(clock) {}

PendingRequests::~PendingRequests() = default;

QString PendingRequests::timedOutKey()
{
    return QStringLiteral("jsonRpcTimedOut");
}

// The extra timedOutKey entry lets a receiver tell this timeout from another error with the same
// Qt code.
TransportError PendingRequests::timedOutError()
{
    return TransportError{QStringLiteral("QNetworkReply"),
                          QNetworkReply::TimeoutError,
                          QStringLiteral("The request timed out."),
                          {{timedOutKey(), true}}};
}

void PendingRequests::add(const QString& identifier, std::optional<RequestUrl> path, std::chrono::milliseconds timeout,
                          RequestSendable::Completion completion)
{
    auto pending = std::make_unique<Pending>();
    pending->identifier = identifier;
    pending->isFirmwareUpdateDataRequest = path == RequestUrl::firmwareUpdateData;
    pending->completed = std::move(completion);
    // The callback holds its own copy of the identifier and goes through complete(), so a timeout
    // also removes the entry.
    m_clock.singleShot(timeout, pending->timeoutContext.get(),
                       [this, identifier] { complete(identifier, std::nullopt, std::nullopt, timedOutError()); });
    m_pending.push_back(std::move(pending));

    // The flag follows the adding of prepare and execute requests, not their replies; other paths
    // leave it as it is.
    if (path == RequestUrl::firmwareUpdatePrepare) {
        m_firmwareUpdateRunning = true;
    } else if (path == RequestUrl::firmwareUpdateExecute) {
        m_firmwareUpdateRunning = false;
    }
}

std::vector<std::unique_ptr<PendingRequests::Pending>>::iterator PendingRequests::find(const QString& identifier)
{
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&identifier](const auto& pending) { return pending->identifier == identifier; });
    if (found != m_pending.end() || !m_firmwareUpdateRunning) {
        return found;
    }
    // Entries are kept in the order added, so this picks the oldest piece: with pieces 5 and 6
    // waiting, an answer with the unknown id 9 completes 5.
    const auto piece = std::find_if(m_pending.begin(), m_pending.end(),
                                    [](const auto& pending) { return pending->isFirmwareUpdateDataRequest; });
    if (piece != m_pending.end()) {
        LD_LOG(Info, JsonRpc,
               QStringLiteral("will use completion handler for firmware update with id %1 for id %2")
                   .arg(identifier, (*piece)->identifier));
    }
    return piece;
}

bool PendingRequests::complete(const QString& identifier, const std::optional<QByteArray>& data,
                               const std::optional<HttpResponse>& response, const std::optional<TransportError>& error)
{
    const auto found = find(identifier);
    if (found == m_pending.end()) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("could not get completion handler for websocket response with id %1").arg(identifier));
        return false;
    }
    if (error) {
        LD_LOG(Error, JsonRpc, QStringLiteral("got error for request %1: %2").arg(identifier, error->text()));
    }
    // The entry leaves the list before the handler runs, because a handler that calls add() or
    // complete() could invalidate `found`. Destroying the context first keeps the timeout from
    // firing for a finished request.
    const std::unique_ptr<Pending> finished = std::move(*found);
    m_pending.erase(found);
    finished->timeoutContext.reset();
    finished->completed(data, response, error);
    return true;
}
