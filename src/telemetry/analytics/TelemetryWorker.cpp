/*
 * Runs posted tasks on one thread, taking them from a queue for immediate work and a map ordered
 * by due time, both guarded by one mutex. Posting adds under the lock and wakes the loop in run(),
 * which picks one task per pass, runs it unlocked and looks again. Shutdown sets a flag that makes
 * later posts drop their task; the loop ends once the queue is empty.
 */
#include "telemetry/analytics/TelemetryWorker.h"

#include "platform/ThreadSignalStack.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// With nothing timed the thread still looks up now and then; it costs nothing worth measuring.
constexpr auto idleWait = std::chrono::hours(1);

} // namespace

// m_thread is declared last in the class, so the mutex, containers and flags exist before run()
// starts using them.
TelemetryWorker::TelemetryWorker(Clock& clock) : m_clock(clock), m_thread([this] { run(); }) {}

TelemetryWorker::~TelemetryWorker()
{
    shutDown();
}

void TelemetryWorker::post(Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_shuttingDown) {
            return;
        }
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_all();
}

TelemetryWorker::TaskId TelemetryWorker::postAt(Clock::TimePoint due, Task task)
{
    TaskId id = 0;
    {
        const std::lock_guard lock(m_mutex);
        // An id is used up even during shutdown; cancelling it then simply finds nothing.
        id = m_nextId++;
        if (m_shuttingDown) {
            return id;
        }
        m_timed.emplace(std::pair(due, id), std::move(task));
        ++m_timedGeneration;
    }
    m_wake.notify_all();
    return id;
}

void TelemetryWorker::cancel(TaskId id)
{
    const std::lock_guard lock(m_mutex);
    // The map is ordered by due time, so finding an id means a linear search. A task that has
    // already started is no longer here and runs to its end.
    const auto found =
        std::find_if(m_timed.begin(), m_timed.end(), [id](const auto& entry) { return entry.first.second == id; });
    if (found != m_timed.end()) {
        m_timed.erase(found);
        ++m_timedGeneration;
    }
}

void TelemetryWorker::shutDown()
{
    if (isCurrentThread()) {
        qFatal("TelemetryWorker::shutDown called on the worker itself");
    }
    {
        const std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
    }
    m_wake.notify_all();
    // False after the first join, so the destructor may follow an explicit shutDown().
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TelemetryWorker::run()
{
    ThreadSignalStack::prepareThisThread();
    std::unique_lock lock(m_mutex);
    for (;;) {
        Task task;
        if (!m_queue.empty()) {
            task = std::move(m_queue.front());
            m_queue.pop_front();
        } else if (m_shuttingDown) {
            m_timed.clear();
            return;
        } else if (!m_timed.empty() && m_timed.begin()->first.first <= m_clock.now()) {
            task = std::move(m_timed.begin()->second);
            m_timed.erase(m_timed.begin());
        } else {
            const Clock::TimePoint deadline = m_timed.empty()
                                                  ? m_clock.now() + idleWait
                                                  : std::min(m_timed.begin()->first.first, m_clock.now() + idleWait);
            // Read under the lock. If an earlier task is added during the wait, the generation
            // differs, the wait ends and the deadline is worked out again.
            const quint64 generation = m_timedGeneration;
            m_clock.waitUntil(m_wake, lock, deadline, [this, generation] {
                return !m_queue.empty() || m_shuttingDown || m_timedGeneration != generation;
            });
            continue;
        }
        // Tasks may call post(), postAt() or cancel(), which lock this non-recursive mutex
        // themselves.
        lock.unlock();
        task();
        // The task's captures go before the lock is taken again: they may hold objects whose end posts.
        task = nullptr;
        lock.lock();
    }
}
