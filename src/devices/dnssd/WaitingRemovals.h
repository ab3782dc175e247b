#pragma once

#include "devices/discovery/NetService.h"
#include "platform/Clock.h"

#include <QObject>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

// The removals (and emptied TXT records) of followed services that wait to take effect, in the order they began to
// wait, which is the order they fall due: all wait the same delay. Timing the next one, or finding those due, so
// costs no walk through every followed service (hundreds, while a stream of them comes and goes). An entry whose
// service no longer waits since its time is passed over by whoever takes it.
//
// Main thread only, on the clock it was given.
class WaitingRemovals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitingRemovals)

public:
    struct Waiting {
        NetService service;
        Clock::TimePoint since;
    };

    // The clock outlives this.
    WaitingRemovals(Clock& clock, std::chrono::milliseconds delay, QObject* parent = nullptr);
    ~WaitingRemovals() override;

    void add(const NetService& service, Clock::TimePoint since);
    // Takes off the ones that have waited the delay, in order.
    std::vector<Waiting> takeDue();
    // Times the first that waits (nothing when none waits).
    void timeFirst();
    bool isTimed() const;
    void stopTiming();
    // Forgets every one, untimed.
    void clear();

signals:
    // The first that waits (when timed) is due.
    void due();

private:
    Clock& m_clock;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<Timer> m_timer;
    std::deque<Waiting> m_waiting;
};
