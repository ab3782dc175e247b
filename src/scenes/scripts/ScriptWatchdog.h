#pragma once

#include "platform/Clock.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class QJSEngine;

// Interrupts a script call that runs too long. The thread running the script cannot time itself, so one thread of
// the watchdog's own sleeps until the earliest deadline of the calls being watched and interrupts the engines whose
// deadline has passed (QJSEngine::setInterrupted may be called from any thread). It only ever waits on its own
// condition: a call being watched never waits for it.
//
// It also keeps the script files whose evaluation it had to stop, for every thread: a file that never ends costs the
// limit once, not once for every script that includes it on every thread.
class ScriptWatchdog final {
public:
    // Longer than any rendering of ours; short enough that a stuck script does not hold a light's upload for long.
    static constexpr std::chrono::milliseconds defaultLimit{1000};

    // Watches the engine for as long as it lives.
    class Watch final {
    public:
        Watch(ScriptWatchdog& watchdog, QJSEngine& engine);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        Watch(Watch&&) = delete;
        Watch& operator=(Watch&&) = delete;

        // Whether the call was interrupted; ask after the call returned.
        bool interrupted() const;

    private:
        ScriptWatchdog& m_watchdog;
        QJSEngine& m_engine;
        int m_token;
    };

    explicit ScriptWatchdog(Clock& clock, std::chrono::milliseconds limit = defaultLimit);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;
    ScriptWatchdog(ScriptWatchdog&&) = delete;
    ScriptWatchdog& operator=(ScriptWatchdog&&) = delete;

    std::chrono::milliseconds limit() const { return m_limit; }

    // Any thread.
    void noteStoppedFile(const QString& path);
    bool hasStoppedFile(const QString& path);

private:
    struct Entry {
        QJSEngine* engine;
        Clock::TimePoint deadline;
        bool interrupted = false;
    };

    int arm(QJSEngine& engine);
    // Whether the watched call was interrupted; the engine is ready for the next call afterwards.
    bool disarm(int token);
    bool interrupted(int token);
    void run();

    Clock& m_clock;
    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::map<int, Entry> m_entries;
    int m_nextToken = 1;
    // Counts arms, so that the thread notices a new, earlier deadline.
    quint64 m_generation = 0;
    bool m_stopping = false;
    QSet<QString> m_stoppedFiles;
    std::thread m_thread;
};
