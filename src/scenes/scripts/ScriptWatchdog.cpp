/*
 * Limits how long script calls may run, using one background thread and a table of deadlines
 * guarded by a mutex. A watch adds its entry on construction and removes it on destruction; in
 * between, the thread marks the entry and interrupts its engine once the deadline has passed. The
 * set of stopped files shares the mutex but plays no part in the timing.
 */
#include "scenes/scripts/ScriptWatchdog.h"

#include "platform/ThreadSignalStack.h"

#include <QJSEngine>

#include <algorithm>

ScriptWatchdog::Watch::Watch(ScriptWatchdog& watchdog, QJSEngine& engine)
    : m_watchdog(watchdog), m_engine(engine), m_token(watchdog.arm(engine))
{
}

ScriptWatchdog::Watch::~Watch()
{
    // Only the watch whose entry was interrupted resets the engine. The entry is gone by then, so
    // the thread cannot set the flag again on its behalf.
    if (m_watchdog.disarm(m_token)) {
        m_engine.setInterrupted(false);
    }
}

bool ScriptWatchdog::Watch::interrupted() const
{
    return m_watchdog.interrupted(m_token);
}

// The thread is the last member declared and so starts last, when the mutex, condition and table
// that run() uses already exist.
ScriptWatchdog::ScriptWatchdog(Clock& clock, std::chrono::milliseconds limit)
    : m_clock(clock), m_limit(limit), m_thread([this] { run(); })
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that the thread cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_condition.notify_all();
    m_thread.join();
}

int ScriptWatchdog::arm(QJSEngine& engine)
{
    int token = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        token = m_nextToken++;
        m_entries.emplace(token, Entry{&engine, m_clock.now() + m_limit});
        ++m_generation;
    }
    m_condition.notify_all();
    return token;
}

// Does not wake the thread, which at worst wakes at the removed deadline, finds nothing due and
// works out the next one.
bool ScriptWatchdog::disarm(int token)
{
    // Under the lock the thread interrupts nothing that is no longer watched.
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_entries.find(token);
    const bool wasInterrupted = found != m_entries.end() && found->second.interrupted;
    m_entries.erase(found);
    return wasInterrupted;
}

bool ScriptWatchdog::interrupted(int token)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_entries.find(token);
    return found != m_entries.end() && found->second.interrupted;
}

void ScriptWatchdog::noteStoppedFile(const QString& path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stoppedFiles.insert(path);
}

bool ScriptWatchdog::hasStoppedFile(const QString& path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_stoppedFiles.contains(path);
}

void ScriptWatchdog::run()
{
    ThreadSignalStack::prepareThisThread();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        const quint64 generation = m_generation;
        std::optional<Clock::TimePoint> earliest;
        for (const auto& [token, entry] : m_entries) {
            // Interrupted entries stay in the table until disarmed; counting their past deadlines
            // would make the loop spin without sleeping.
            if (!entry.interrupted && (!earliest || entry.deadline < *earliest)) {
                earliest = entry.deadline;
            }
        }
        const auto changed = [this, generation] { return m_stopping || m_generation != generation; };
        if (!earliest) {
            m_condition.wait(lock, changed);
            continue;
        }
        // With a limit of 1000 ms and calls armed at 0 and 300, the thread sleeps until 1000,
        // interrupts the first and then sleeps until 1300.
        if (m_clock.waitUntil(m_condition, lock, *earliest, changed)) {
            continue;
        }
        const Clock::TimePoint now = m_clock.now();
        for (auto& [token, entry] : m_entries) {
            if (!entry.interrupted && entry.deadline <= now) {
                entry.engine->setInterrupted(true);
                entry.interrupted = true;
            }
        }
    }
}
