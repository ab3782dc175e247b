#pragma once

#include "tests/support/lightsim/HttpMessages.h"

#include <QList>
#include <QPointer>

#include <deque>
#include <optional>

class HttpConnection;

// How a fake service of a test answers its requests: with the replies the test queued, in order, and once they are
// used up with the service's usual reply; while held, a request gets no answer and its connection stays open until
// the test releases it.
class QueuedReplies final {
public:
    explicit QueuedReplies(LightHttpResponse usual) : m_usual(std::move(usual)) {}

    void queue(LightHttpResponse reply) { m_replies.push_back(std::move(reply)); }
    void setHeld(bool held) { m_held = held; }
    // Stops holding, and answers the requests held so far in their order.
    void release();

    // Answers on the connection (when it is still there), or keeps it while held; the reply, or nothing when held.
    std::optional<LightHttpResponse> answer(const QPointer<HttpConnection>& connection);

private:
    const LightHttpResponse m_usual;
    std::deque<LightHttpResponse> m_replies;
    QList<QPointer<HttpConnection>> m_waiting;
    bool m_held = false;
};
