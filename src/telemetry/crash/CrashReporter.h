#pragma once

#include "telemetry/crash/SentryClient.h"

#include <QString>

#include <chrono>
#include <memory>

class Clock;
struct DeviceContext;
class HangWatchdog;
class Timer;

// The crash-report client with what it captures by itself: crashes (CrashHandler, whose records the next start
// sends) and hangs of the main loop (HangWatchdog). Capture starts once the client has started and runs until the
// process ends or the user switches reporting off; meanwhile the crash handler's module list follows the libraries
// loaded later (plugins, the TLS backend), looked at every moduleCheckInterval. Made and driven on the main thread.
class CrashReporter final {
public:
    static constexpr std::chrono::seconds moduleCheckInterval{2};

    // `recordsFolder`: where crash records wait for the next start; empty when there is no private place for them,
    // and then crashes are not recorded.
    CrashReporter(Clock& clock, QString release, QString recordsFolder);
    ~CrashReporter();
    Q_DISABLE_COPY_MOVE(CrashReporter)

    // $XDG_STATE_HOME/Lumidock/crashes; nothing when the state folder cannot be made.
    static std::optional<QString> defaultRecordsFolder();
    // "App Hanging", as the service groups hangs.
    static SentryEvent appHangEvent(std::chrono::milliseconds duration);

    SentryClient& client() { return m_client; }

    // Describes the computer to the client, installs the crash handler and the hang watchdog and sends the records
    // earlier runs left.
    void captureCrashesAndHangs();
    // The user's opt-out: the client closes (its queue is dropped), capture ends and waiting records are removed.
    void switchOff();
    // The user the crash records of this run name (the client's user).
    static void recordUser(const std::optional<QString>& id);

private:
    // The computer's description that every report carries; nothing in it identifies the machine.
    void describeMachine(const DeviceContext& device);

    SentryClient m_client;
    const QString m_release;
    const QString m_recordsFolder;
    std::unique_ptr<HangWatchdog> m_watchdog;
    const std::unique_ptr<Timer> m_moduleCheck;
};
