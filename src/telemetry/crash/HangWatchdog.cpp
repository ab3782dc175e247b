/*
 * Detects a stalled main loop by comparing a time mark with the clock. The timer's callback stores
 * the mark in an atomic, and watch reads it on a second thread. The mutex and condition variable
 * serve stopping, which stop completes by joining that thread.
 */
#include "telemetry/crash/HangWatchdog.h"

#include "platform/ThreadSignalStack.h"
#include "platform/Timer.h"

HangWatchdog::HangWatchdog(Clock& clock, Report report, QObject* parent)
    : QObject(parent), m_clock(clock), m_report(std::move(report)), m_beat(clock.createTimer(Timer::Mode::repeating))
{
    connect(m_beat.get(), &Timer::timeout, this, [this] { m_lastBeat = m_clock.now().time_since_epoch().count(); });
}

HangWatchdog::~HangWatchdog()
{
    stop();
}

void HangWatchdog::start()
{
    if (isRunning()) {
        return;
    }
    // Without a fresh mark the first check would measure from 0 or from an earlier run and report
    // a false hang.
    m_lastBeat = m_clock.now().time_since_epoch().count();
    m_stopping = false;
    m_beat->start(beatInterval);
    m_thread = std::thread([this] { watch(); });
}

void HangWatchdog::stop()
{
    m_beat->stop();
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void HangWatchdog::watch()
{
    ThreadSignalStack::prepareThisThread();
    std::unique_lock lock(m_mutex);
    Clock::TimePoint::rep reportedBeat = -1;
    while (!m_clock.waitUntil(m_wake, lock, m_clock.now() + checkInterval, [this] { return m_stopping; })) {
        const Clock::TimePoint::rep beat = m_lastBeat;
        const auto still = m_clock.now() - Clock::TimePoint(Clock::TimePoint::duration(beat));
        // One report per hang: the same last mark means the same hang.
        if (still >= hangThreshold && beat != reportedBeat) {
            reportedBeat = beat;
            // Unlocked so that stop can set m_stopping while the report runs.
            lock.unlock();
            m_report(std::chrono::duration_cast<std::chrono::milliseconds>(still));
            lock.lock();
        }
    }
}
