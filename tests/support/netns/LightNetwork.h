#pragma once

#include "tests/support/lightsim/SecureLightCredentials.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/netns/ServiceFlood.h"
#include "tests/support/netns/SimulatedAnnouncement.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Simulated lights on the loopback network of a private namespace (tests/support/netns/with-private-avahi.sh), each
// as a real light appears to the application: an HTTP server on its own address 127.0.0.N, a host name "lightN.local"
// that the avahi-daemon answers (so the ordinary resolver finds it through libnss-mdns), and a DNS-SD service
// pointing at that host with the TXT strings "dt", "md" and "id". A light can stop answering ICMP echo requests
// while its HTTP server stays up, as a light does whose network drops it for a while.
//
// Main thread only.
class LightNetwork final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightNetwork)

public:
    struct LightSpec {
        // 2 to 40: the light's address 127.0.0.N and host name "lightN.local".
        int number = 2;
        // A name of the simulated product table.
        QString product;
        // Without the trailing dot.
        QString serviceType = QStringLiteral("_vlb._tcp");
        // Where the HTTP server listens; 0: any free port.
        quint16 listenPort = 0;
        // The port the service announces; none: the listening port (the secure one for a secure light).
        std::optional<quint16> announcedPort = std::nullopt;
        // None: "NET<device type>-<number>".
        std::optional<QString> serialNumber = std::nullopt;
        // A light of the class that speaks the secure channel, serving with this identity beside its HTTP server.
        std::optional<SecureLightCredentials> secure = std::nullopt;
    };

    explicit LightNetwork(QObject* parent = nullptr);
    // Withdraws every announcement and lets every light answer echo requests again.
    ~LightNetwork() override;

    static QHostAddress address(int number);
    static QString hostName(int number);
    static QString serviceName(int number);
    // The TXT strings a light of the product announces: its device type code, model name and an identifier.
    static QList<QByteArray> txtFor(const SimulatedProduct& product, int number);

    // Announces `count` services "<prefix> N" of Halvo lights (TXT id "<prefix>N"), all at host lightN.local and the
    // port, as one device flooding the network would; for hostile devices of the test's own (HostileLight).
    static std::unique_ptr<ServiceFlood> flood(const QString& prefix, int count, int number, quint16 port);

    // Starts the light's HTTP server and announces it; false (see errorString()) when the server cannot listen or the
    // product is unknown.
    bool add(const LightSpec& spec);
    // Waits until the daemon has established every announcement made so far; false when the time ran out or one
    // failed (see errorString()).
    bool waitUntilAnnounced(std::chrono::milliseconds timeout);
    QString errorString() const { return m_error; }

    SimulatedLight& light(int number) const;
    SimulatedAnnouncement& announcement(int number) const;
    // The service as discovery names it (type with the trailing dot, domain "local").
    static QString serviceType(const LightSpec& spec);
    const LightSpec& spec(int number) const;

    // Makes the light ignore ICMP echo requests (a packet filter rule in the namespace drops those sent to its
    // address) or answer them again. False (see errorString()) when the filter cannot be changed.
    bool setAnswersEcho(int number, bool answers);

private:
    struct Entry {
        LightSpec spec;
        std::unique_ptr<SimulatedLight> light;
        std::unique_ptr<SimulatedAnnouncement> announcement;
    };

    const Entry& entry(int number) const;
    // Runs one nft script; false (with errorString() set) on failure.
    bool runPacketFilter(const QByteArray& script);

    std::vector<Entry> m_entries;
    QList<int> m_silenced;
    bool m_filterInstalled = false;
    QString m_error;
};
