#include "telemetry/analytics/ContextReply.h"

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

struct ContextReply::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // The watch on the context ends with the last copy, on whichever thread drops it: disconnecting is thread-safe.
    ~State() { QObject::disconnect(destroyed); }

    std::mutex mutex;
    QObject* context = nullptr;
    std::function<void()> call;
    QMetaObject::Connection destroyed;
};

ContextReply::ContextReply(QObject* context, std::function<void()> call) : m_state(std::make_shared<State>())
{
    if (!context || !call) {
        return;
    }
    m_state->context = context;
    m_state->call = std::move(call);
    // Direct, so it runs on the thread that deletes the context, before the context drops the events posted to it.
    // Weak: the connection lives in the context and must not keep the reply alive.
    m_state->destroyed = QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr(m_state)] {
        if (const std::shared_ptr<State> state = weak.lock()) {
            const std::lock_guard lock(state->mutex);
            state->context = nullptr;
        }
    });
}

void ContextReply::post() const
{
    const std::lock_guard lock(m_state->mutex);
    if (!m_state->context) {
        return;
    }
    QMetaObject::invokeMethod(m_state->context, std::exchange(m_state->call, {}), Qt::QueuedConnection);
    m_state->context = nullptr;
}
