/*
 * Hands out a fake service's replies one request at a time, taking queued ones before the usual
 * one.
 */
#include "tests/support/lightsim/QueuedReplies.h"

#include "tests/support/lightsim/HttpConnection.h"

#include <utility>

void QueuedReplies::release()
{
    // Cleared before the loop, since answer() would otherwise put each connection back in the
    // waiting list.
    m_held = false;
    for (const QPointer<HttpConnection>& connection : std::exchange(m_waiting, {})) {
        answer(connection);
    }
}

std::optional<LightHttpResponse> QueuedReplies::answer(const QPointer<HttpConnection>& connection)
{
    if (m_held) {
        m_waiting.append(connection);
        return std::nullopt;
    }
    LightHttpResponse reply = m_usual;
    if (!m_replies.empty()) {
        reply = std::move(m_replies.front());
        m_replies.pop_front();
    }
    if (connection) {
        connection->respond(reply);
    }
    return reply;
}
