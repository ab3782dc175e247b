#pragma once

#include "devices/discovery/NetService.h"
#include "platform/Clock.h"

#include <QString>

#include <chrono>
#include <vector>

// The log of services that go away and come back before their removal takes effect, as a light on a failing network
// does many times a second. It logs them the way repeated log lines are logged: a service's first return at once,
// the returns within the next minute only as a count ("... (repeated N more times in the last minute)") once that
// minute has passed. While a service's minute runs, the browser holds its callback lines back, so a flapping light
// costs a few lines a minute instead of several a flap.
//
// Main thread only, on the browser's clock.
class FlapLog final {
public:
    static constexpr std::chrono::seconds window{60};

    // The clock outlives the log.
    explicit FlapLog(Clock& clock) : m_clock(clock) {}

    // The service came back before its removal took effect; `browser` names the browser in the line.
    void cameBack(const NetService& service, const QString& browser);
    // Whether the service's minute runs, so its callback lines are held back.
    bool isQuiet(const NetService& service) const;
    // Writes the counts of the minutes that have passed, and forgets those services.
    void closeEnded();
    // Forgets every service without a line.
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        NetService service;
        QString line;
        Clock::TimePoint since;
        int repeats = 0;
    };

    Clock& m_clock;
    // In the order their minutes began.
    std::vector<Entry> m_entries;
};
