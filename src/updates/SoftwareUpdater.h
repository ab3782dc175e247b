#pragma once

#include "foundation/config/Preferences.h"
#include "updates/AppcastParser.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class SoftwareUpdaterDelegate;
class Timer;
class UpdateFeedReader;

// The program's own updater: it reads the update feed and tells its delegate when a version newer than the running
// one is announced. On Linux the package manager installs software, so "showing" an update opens its release page
// in the browser; nothing is downloaded or run.
//
// Checks run on request (the user's: a found update is shown, and userInitiatedCheckFinished() reports the outcome)
// or in the background, where the delegate decides whether a found update is shown. While
// "automaticallyChecksForUpdates" is set, a background check runs once a day: a minute after the start when the last
// successful check ("lastUpdateCheckDate") is a day old, else when it will be; a check that failed is tried again
// after an hour. One check runs at a time; a check the user asks for while one runs makes that one the user's.
//
// A failing feed is logged once per reason until a check succeeds again. Main thread only.
class SoftwareUpdater final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoftwareUpdater)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    static constexpr std::chrono::hours checkInterval{24};
    static constexpr std::chrono::minutes firstCheckDelay{1};
    static constexpr std::chrono::hours retryInterval{1};

    enum class Outcome { updateFound, upToDate, failed };
    Q_ENUM(Outcome)

    // Opens a release page in the user's browser; its answer is not awaited.
    using PageOpener = std::function<bool(const QUrl& page)>;
    // The wall-clock time, for the day between two checks, which a restart must not reset.
    using WallClock = std::function<QDateTime()>;

    // Everything outlives the updater.
    struct Services {
        Clock& clock;
        Preferences preferences;
        WallClock now;
        PageOpener openPage;
    };

    // The built-in feed is the configured one; the running program is at `currentVersion` (its build). Starts the
    // schedule of background checks when they are switched on.
    SoftwareUpdater(QString builtInFeed, QString currentVersion, Services services, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    // Held weakly: the delegate clears itself before it goes.
    SoftwareUpdaterDelegate* delegate() const { return m_delegate; }
    void setDelegate(SoftwareUpdaterDelegate* delegate) { m_delegate = delegate; }

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);

    // A check the user asked for.
    void checkForUpdates();
    void checkForUpdatesInBackground();
    bool isChecking() const;

    // The newest of the items that is newer than the version and has an https release page; items without one
    // are passed over (and logged).
    static std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& currentVersion);

signals:
    void automaticallyChecksForUpdatesChanged(bool enabled);
    // After every check the user asked for, with what it found.
    void userInitiatedCheckFinished(SoftwareUpdater::Outcome outcome);

private:
    void check(bool userInitiated);
    void finishCheck(const AppcastParser::Result& result);
    std::optional<AppcastItem> foundUpdate(const QList<AppcastItem>& items);
    void showUpdate(const AppcastItem& item);
    // Starts the timer of the next background check, or stops it while they are switched off.
    void schedule(std::chrono::milliseconds delay);
    void scheduleFromLastCheck();

    const QString m_builtInFeed;
    const QString m_currentVersion;
    const Services m_services;
    SoftwareUpdaterDelegate* m_delegate = nullptr;
    UpdateFeedReader* m_reader;
    const std::unique_ptr<Timer> m_timer;
    bool m_userInitiated = false;
    // The reason last logged for a failing check; empty after a check succeeded.
    QString m_loggedFailure;
};
