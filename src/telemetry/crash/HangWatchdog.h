#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Timer;

// Sees the main loop stop turning. A timer on the main thread marks every beatInterval that the loop runs; a thread
// of its own looks every checkInterval and, when no mark has come for hangThreshold, reports the hang once; the next
// mark ends it, and a later hang is reported again. Time is the clock's monotonic time, which stands still while the
// machine sleeps, so a suspend is never taken for a hang. Made, started and stopped on the main thread; the report
// runs on the watchdog's thread.
class HangWatchdog final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HangWatchdog)

public:
    static constexpr std::chrono::milliseconds hangThreshold{2000};
    // Coarse enough to keep an idle program's wake-ups few, fine enough to see a hang within a quarter of its length.
    static constexpr std::chrono::milliseconds beatInterval{500};
    static constexpr std::chrono::milliseconds checkInterval{250};

    // Told how long the loop had stood still when the hang was seen.
    using Report = std::function<void(std::chrono::milliseconds)>;

    HangWatchdog(Clock& clock, Report report, QObject* parent = nullptr);
    ~HangWatchdog() override;

    void start();
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void watch();

    Clock& m_clock;
    const Report m_report;
    std::unique_ptr<Timer> m_beat;
    std::atomic<Clock::TimePoint::rep> m_lastBeat{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};
