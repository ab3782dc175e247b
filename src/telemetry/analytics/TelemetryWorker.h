#pragma once

#include "platform/Clock.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

// The one thread on which the analytics client and its parts (event store, batch sender, session manager, super
// properties) run their operations: one at a time, in the order they were posted, so none of them needs a lock of its
// own. Operations may also be posted for a time of the injected clock (the heartbeat, the periodic delivery); they
// run once that time has come and nothing posted for now waits.
//
// Running → shut down: shutDown() runs what was posted before it, drops what waits for a later time and ends the
// thread; whatever is posted afterwards is dropped. Any thread may post.
class TelemetryWorker final {
public:
    using Task = std::function<void()>;
    using TaskId = quint64;

    explicit TelemetryWorker(Clock& clock);
    ~TelemetryWorker();
    TelemetryWorker(const TelemetryWorker&) = delete;
    TelemetryWorker& operator=(const TelemetryWorker&) = delete;

    Clock& clock() const { return m_clock; }
    bool isCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    void post(Task task);
    // Runs the task once the clock reaches `due`, unless cancelled first. Ids are never reused.
    TaskId postAt(Clock::TimePoint due, Task task);
    void cancel(TaskId id);

    // Runs what was posted so far, then ends the thread. Not from the worker itself.
    void shutDown();

private:
    void run();

    Clock& m_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    // By due time, then by id: tasks due at one time run in the order they were posted.
    std::map<std::pair<Clock::TimePoint, TaskId>, Task> m_timed;
    TaskId m_nextId = 1;
    // Bumped by every change of m_timed, so a wait for the earliest due time starts over.
    quint64 m_timedGeneration = 0;
    bool m_shuttingDown = false;
    std::thread m_thread;
};
