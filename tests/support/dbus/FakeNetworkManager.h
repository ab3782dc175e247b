#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// org.freedesktop.NetworkManager for tests, on a private bus: the manager's PrimaryConnection and
// ActiveConnections, each active connection with its Type and Devices, each Wi-Fi device with its
// ActiveAccessPoint, and each access point with its Ssid, as NetworkManager lays them out.
class FakeNetworkManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeNetworkManager)

public:
    struct ActiveConnection {
        // "802-11-wireless", "802-3-ethernet", ...
        QString type;
        // For a Wi-Fi connection: the access point's SSID; none: the device has no active access point ("/").
        std::optional<QByteArray> ssid;
    };

    // Owns the NetworkManager name on the bus with no active connection; registered() tells whether that worked.
    explicit FakeNetworkManager(const QDBusConnection& bus, QObject* parent = nullptr);
    ~FakeNetworkManager() override;

    bool registered() const { return m_registered; }

    // Replaces the active connections; the one at `primary` is the primary connection, none: "/".
    void setConnections(const QList<ActiveConnection>& connections, std::optional<qsizetype> primary = 0);

    // For the exported objects.
    QString primaryConnection() const;
    QStringList activeConnections() const;
    const QList<ActiveConnection>& connections() const { return m_connections; }

    static QString connectionPath(qsizetype index);
    static QString devicePath(qsizetype index);
    static QString accessPointPath(qsizetype index);

private:
    void unregisterConnections();
    void exportObject(const QString& path, QObject* object);

    QDBusConnection m_bus;
    bool m_registered = false;
    QList<ActiveConnection> m_connections;
    std::optional<qsizetype> m_primary;
    // The objects of the active connections, children of this one.
    QList<QObject*> m_exported;
};
