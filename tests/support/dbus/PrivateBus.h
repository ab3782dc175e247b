#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A dbus-daemon of the test's own, over tests/support/dbus/session.conf: every peer may own any name and nothing is
// activated. It stands in for the session bus or for the system bus alike. The daemon is stopped, and every
// connection made through connect() closed, when the object goes.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Whether the daemon started and told its address; a test without it has nothing to talk to.
    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // A new connection to the bus under a name unique to this bus (a peer of its own, as another program would be).
    QDBusConnection connect(const QString& name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};
