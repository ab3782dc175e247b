#pragma once

#include "devices/dnssd/AvahiConnection.h"
#include "platform/SystemClock.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

struct AvahiEntryGroup;

// Many DNS-SD services at once through the avahi-daemon, as a hostile or broken network announces them: `count`
// services "<prefix> N" of one type, all pointing at one host (its address record announced with them) and port,
// each with the TXT strings the caller gives for its number. One client carries them all, in entry groups of the size
// the daemon allows, so hundreds of services cost the test one connection. For tests and benchmarks beside a private
// daemon (tests/support/netns/with-private-avahi.sh). Main thread only.
class ServiceFlood final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceFlood)

public:
    struct Spec {
        QString prefix;
        int count = 0;
        QString serviceType = QStringLiteral("_vlb._tcp");
        QString hostName;
        QHostAddress address;
        quint16 port = 0;
        // The TXT strings of the service with the number (0 to count - 1).
        std::function<QList<QByteArray>(int number)> txt;
    };

    explicit ServiceFlood(Spec spec, QObject* parent = nullptr);
    ~ServiceFlood() override;

    void publish();
    bool isEstablished() const { return m_established == m_groups.size() && !m_groups.isEmpty(); }

signals:
    void failed(const QString& error);

private:
    void announce();
    void report(int error);

    Spec m_spec;
    SystemClock m_clock;
    AvahiConnection m_connection{m_clock};
    QList<AvahiEntryGroup*> m_groups;
    qsizetype m_established = 0;
};
