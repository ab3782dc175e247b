#pragma once

#include "devices/dnssd/AvahiConnection.h"
#include "platform/SystemClock.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

struct AvahiEntryGroup;

// A host on the private avahi-daemon's network that announces a stream of lights, as the stream benchmarks play
// it: its address record once, then each light's "_vlb._tcp" service (its own port, TXT "dt" and "id") in an
// entry group of its own, withdrawn by freeing the group. For benchmarks beside a private daemon
// (tests/support/netns/with-private-avahi.sh). Lives on the thread that made it.
class StreamHost final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StreamHost)

public:
    StreamHost(QByteArray hostName, QHostAddress address, QObject* parent = nullptr);
    ~StreamHost() override;

    void open();
    // The host's address record is announced.
    bool isRunning() const { return m_hostGroup != nullptr; }

    // False when the daemon refused the service.
    bool announce(const QString& name, quint16 port, int deviceType, const QByteArray& serial);
    void withdraw(const QString& name);

private:
    void announceHost();

    QByteArray m_hostName;
    QHostAddress m_address;
    SystemClock m_clock;
    AvahiConnection m_connection{m_clock};
    AvahiEntryGroup* m_hostGroup = nullptr;
    QHash<QString, AvahiEntryGroup*> m_groups;
};
