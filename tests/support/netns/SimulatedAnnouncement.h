#pragma once

#include "devices/dnssd/AvahiConnection.h"
#include "platform/SystemClock.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

struct AvahiEntryGroup;

// A simulated light's DNS-SD announcement through the avahi-daemon: an address record for the light's own host name
// ("light2.local" -> 127.0.0.2) and a service record pointing at that host, with a TXT record given string by
// string (any bytes, so tests can announce broken records). For tests and benchmarks that run beside a private
// daemon (tests/support/netns/with-private-avahi.sh).
//
// publish() announces and keeps the announcement up: after the daemon has gone away and come back it is announced
// again. withdraw() takes it off the network. Main thread only.
class SimulatedAnnouncement final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimulatedAnnouncement)

public:
    // Covers the daemon's repeated announcements of a record, a second apart.
    static constexpr std::chrono::seconds recordChangePause{3};

    struct Record {
        QString hostName;
        // None: no address record, so the service never resolves.
        std::optional<QHostAddress> address;
        QString serviceName;
        // Without the trailing dot: "_vlb._tcp".
        QString serviceType;
        quint16 port = 0;
        // The TXT strings in wire order, each usually "key=value".
        QList<QByteArray> txt;
    };

    explicit SimulatedAnnouncement(Record record, QObject* parent = nullptr);
    ~SimulatedAnnouncement() override;

    const Record& record() const { return m_record; }

    void publish();
    void withdraw();
    // Replaces the announced TXT record in place, as a light does when its state changes. A record that changes
    // within a second of its last announcement stays in the browsers' caches beside its successor for a while
    // (RFC 6762, 10.2), and no real light changes its record that fast: so this first runs the event loop until
    // recordChangePause has passed since the record was established or last changed.
    void setTxt(const QList<QByteArray>& txt);
    bool isEstablished() const { return m_established; }

signals:
    // Every record is announced (after the daemon probed the names).
    void established();
    void failed(const QString& error);

private:
    void announce();
    void report(int error);

    Record m_record;
    // A peer of the application under test: its reconnection pauses keep real time.
    SystemClock m_clock;
    AvahiConnection m_connection{m_clock};
    AvahiEntryGroup* m_group = nullptr;
    bool m_established = false;
    Clock::TimePoint m_lastChange;
};
