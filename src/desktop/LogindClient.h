#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

// systemd-logind as the program sees it: the machine is about to sleep or power off (and has woken), and this
// program's session became active, inactive or is closing (the user logs out).
//
// Sleep and power-off wait for a "delay" inhibitor lock while it is held, up to logind's own limit
// (InhibitDelayMaxSec), so the lights can be switched off before the machine goes. The owner takes the lock while the
// services run and, when a Prepare signal arrives, releases it once the lights have confirmed the switch-off (or its
// own bound has passed). After wake the owner takes it again.
//
// Without a system bus or without logind the client logs that once, emits unavailable() and runs without these
// events; every call stays harmless.
class LogindClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogindClient)

public:
    // Works on the given system bus (QDBusConnection::systemBus() in the program; a private bus in tests) and
    // starts looking up this program's session at once.
    explicit LogindClient(const QDBusConnection& systemBus, QObject* parent = nullptr);
    ~LogindClient() override;

    // Whether the session is active, once the session has been found.
    std::optional<bool> sessionActive() const { return m_sessionActive; }

    // Asks logind for a delay lock on sleep and shutdown; inhibitorTaken() follows when it is held. Does nothing
    // while one is held or asked for.
    void takeInhibitor();
    // The owner's word: the lock goes now (also one still being asked for, once it arrives).
    void releaseInhibitor();
    bool holdsInhibitor() const { return m_inhibitor.isValid(); }

signals:
    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);
    // The session's Active property, also when it is first learnt.
    void sessionActiveChanged(bool active);
    // The session is closing or was removed: the user is logging out. Emitted once.
    void sessionClosing();
    void inhibitorTaken();
    void inhibitorReleased();
    // logind cannot be reached (no system bus, no logind); emitted once, the reason is logged.
    void unavailable(const QString& reason);

private:
    void findSession();
    void watchSession(const QDBusObjectPath& session);
    void readSession();
    void applySession(const QVariantMap& properties);
    void onInhibitReply(QDBusPendingCallWatcher* watcher);
    // Logs the reason once and stops asking logind anything; true when the error means logind is not there.
    bool giveUpIfMissing(const QString& errorName, const QString& message);
    void giveUp(const QString& reason);

    QDBusConnection m_bus;
    bool m_available = true;
    QDBusObjectPath m_session;
    std::optional<bool> m_sessionActive;
    bool m_sessionClosing = false;
    QDBusUnixFileDescriptor m_inhibitor;
    bool m_inhibitWanted = false;
    bool m_inhibitPending = false;
};
