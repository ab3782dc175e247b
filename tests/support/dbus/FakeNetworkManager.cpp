/*
 * Exports a small tree of objects that a client walks by reading properties: manager, active
 * connection, device, access point. The manager's properties are computed from the current list at
 * each read, while the objects below it are built anew by setConnections and keep the values they
 * were given. The three kinds of path derive from a connection's position in the list, which is
 * how the objects refer to one another without holding pointers. Replacing the list sends no
 * change signal, so a client sees the new state when it reads again.
 */
#include "tests/support/dbus/FakeNetworkManager.h"

#include <QDBusObjectPath>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kNoObject = QStringLiteral("/");

QList<QDBusObjectPath> paths(const QStringList& texts)
{
    QList<QDBusObjectPath> result;
    for (const QString& text : texts) {
        result.append(QDBusObjectPath(text));
    }
    return result;
}

// Holds no state of its own: both properties are asked of the FakeNetworkManager at each read, so
// this object stays registered while the connections are replaced.
class FakeManagerObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(QDBusObjectPath PrimaryConnection READ primaryConnection)
    Q_PROPERTY(QList<QDBusObjectPath> ActiveConnections READ activeConnections)

public:
    explicit FakeManagerObject(FakeNetworkManager* manager) : QObject(manager), m_manager(manager) {}
    QDBusObjectPath primaryConnection() const { return QDBusObjectPath(m_manager->primaryConnection()); }
    QList<QDBusObjectPath> activeConnections() const { return paths(m_manager->activeConnections()); }

private:
    FakeNetworkManager* m_manager;
};

// Knows its device by position alone: the connection at index 0 lists the single device path
// ending in Devices/1.
class FakeActiveConnection final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Connection.Active")
    Q_PROPERTY(QString Type READ type)
    Q_PROPERTY(QList<QDBusObjectPath> Devices READ devices)

public:
    FakeActiveConnection(QString type, qsizetype index, QObject* parent)
        : QObject(parent), m_type(std::move(type)), m_index(index)
    {
    }
    QString type() const { return m_type; }
    QList<QDBusObjectPath> devices() const { return paths({FakeNetworkManager::devicePath(m_index)}); }

private:
    QString m_type;
    qsizetype m_index;
};

// Exported for connections of any type, a wired one included; one without an SSID gets "/" as its
// access point.
class FakeWirelessDevice final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device.Wireless")
    Q_PROPERTY(QDBusObjectPath ActiveAccessPoint READ activeAccessPoint)

public:
    FakeWirelessDevice(QString accessPoint, QObject* parent) : QObject(parent), m_accessPoint(std::move(accessPoint)) {}
    QDBusObjectPath activeAccessPoint() const { return QDBusObjectPath(m_accessPoint); }

private:
    QString m_accessPoint;
};

class FakeAccessPoint final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.AccessPoint")
    Q_PROPERTY(QByteArray Ssid READ ssid)

public:
    FakeAccessPoint(QByteArray ssid, QObject* parent) : QObject(parent), m_ssid(std::move(ssid)) {}
    QByteArray ssid() const { return m_ssid; }

private:
    QByteArray m_ssid;
};

} // namespace

FakeNetworkManager::FakeNetworkManager(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    // The manager object is registered before the name is claimed, so whoever sees the name appear
    // can read its properties at once.
    m_registered =
        m_bus.registerObject(kManagerPath, new FakeManagerObject(this), QDBusConnection::ExportAllProperties) &&
        m_bus.registerService(kService);
}

FakeNetworkManager::~FakeNetworkManager()
{
    // Comes while m_connections is still filled, since the paths to withdraw are worked out from
    // its size.
    unregisterConnections();
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kManagerPath);
}

QString FakeNetworkManager::connectionPath(qsizetype index)
{
    // Positions count from 0 and paths from 1, so index 0 gives ActiveConnection/1. Devices and
    // access points are numbered the same way, which keeps the three paths of one connection on
    // the same number.
    return QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/%1").arg(index + 1);
}

QString FakeNetworkManager::devicePath(qsizetype index)
{
    return QStringLiteral("/org/freedesktop/NetworkManager/Devices/%1").arg(index + 1);
}

QString FakeNetworkManager::accessPointPath(qsizetype index)
{
    return QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/%1").arg(index + 1);
}

void FakeNetworkManager::unregisterConnections()
{
    // Covers the access point's path even for a connection without an SSID, where nothing was
    // registered under it.
    for (qsizetype index = 0; index < m_connections.size(); ++index) {
        m_bus.unregisterObject(connectionPath(index));
        m_bus.unregisterObject(devicePath(index));
        m_bus.unregisterObject(accessPointPath(index));
    }
    // The objects are children of this one and would otherwise live until it goes, piling up with
    // each replacement. Deleting them also takes them off the parent's list, so they are not
    // deleted twice.
    qDeleteAll(m_exported);
    m_exported.clear();
}

void FakeNetworkManager::setConnections(const QList<ActiveConnection>& connections, std::optional<qsizetype> primary)
{
    // Has to run before m_connections is overwritten: going from three connections to one, the new
    // size would leave the paths numbered 2 and 3 registered.
    unregisterConnections();
    m_connections = connections;
    m_primary = primary;
    for (qsizetype index = 0; index < connections.size(); ++index) {
        const ActiveConnection& connection = connections.at(index);
        // One value decides both ends: the device points to this path, and the access point is
        // exported under it below if there is an SSID.
        const QString accessPoint = connection.ssid ? accessPointPath(index) : kNoObject;
        exportObject(connectionPath(index), new FakeActiveConnection(connection.type, index, this));
        exportObject(devicePath(index), new FakeWirelessDevice(accessPoint, this));
        if (connection.ssid) {
            exportObject(accessPoint, new FakeAccessPoint(*connection.ssid, this));
        }
    }
}

void FakeNetworkManager::exportObject(const QString& path, QObject* object)
{
    // Remembered so that the next unregisterConnections can delete it.
    m_exported.append(object);
    m_bus.registerObject(path, object, QDBusConnection::ExportAllProperties);
}

QString FakeNetworkManager::primaryConnection() const
{
    // A position past the end counts as no primary connection. With two connections, 1 gives
    // ActiveConnection/2 and 2 gives "/"; the default 0 with an empty list gives "/" too.
    return m_primary && *m_primary < m_connections.size() ? connectionPath(*m_primary) : kNoObject;
}

QStringList FakeNetworkManager::activeConnections() const
{
    QStringList result;
    for (qsizetype index = 0; index < m_connections.size(); ++index) {
        result.append(connectionPath(index));
    }
    return result;
}

#include "FakeNetworkManager.moc"
