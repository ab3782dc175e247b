/*
 * Finds the computer's Wi-Fi name through a chain of asynchronous property reads, in which the
 * handler of one reply sends the next request. refresh() collects the candidate connections, and
 * tryConnection(), readDevice() and readSsid() follow one candidate from its type to its network
 * name, moving on to the next candidate when a step yields nothing. The chain ends in answer(),
 * with a name or without one. m_generation ties the replies to their refresh, so a newer refresh
 * cuts an older chain off.
 */
#include "desktop/CurrentWiFiNetwork.h"

#include "foundation/logging/Logger.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kWirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kWirelessType = QStringLiteral("802-11-wireless");
// NetworkManager answers at once; a bus that first has to start it gets this long.
constexpr int callTimeoutMs = 3000;

// NetworkManager writes "/" for an object it has none of.
bool isObject(const QDBusObjectPath& path)
{
    return !path.path().isEmpty() && path.path() != QLatin1String("/");
}

QDBusObjectPath objectPath(const std::optional<QVariant>& value)
{
    // A missing value, or one of another type, gives an empty path, which isObject() refuses like
    // "/".
    return value ? value->value<QDBusObjectPath>() : QDBusObjectPath();
}

// Structured values arrive still marshalled inside the variant.
template <typename T> T unmarshalled(const std::optional<QVariant>& value)
{
    if (!value) {
        return {};
    }
    // A list of object paths comes as a QDBusArgument and needs the cast; a byte array such as the
    // SSID comes as a plain QByteArray and takes the last line.
    if (value->userType() == qMetaTypeId<QDBusArgument>()) {
        return qdbus_cast<T>(value->value<QDBusArgument>());
    }
    return value->value<T>();
}

} // namespace

CurrentWiFiNetwork::CurrentWiFiNetwork(const QDBusConnection& systemBus, QObject* parent)
    : QObject(parent), m_bus(systemBus)
{
}

CurrentWiFiNetwork::~CurrentWiFiNetwork() = default;

void CurrentWiFiNetwork::refresh()
{
    // Raised before anything else, so replies still under way for an earlier refresh are stale
    // even when this one finds no bus.
    ++m_generation;
    if (!m_bus.isConnected()) {
        // The flag is shared with readProperty() and is not reset: one message in the object's
        // life, whichever cause comes first.
        if (!m_unavailableLogged) {
            m_unavailableLogged = true;
            LD_LOG(Default, General, QStringLiteral("no system bus: the computer's Wi-Fi network is not known"));
        }
        // Answered like every other refresh, after the call has returned.
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_generation] {
                // A refresh started before this queued call runs gives the answer itself.
                if (generation == m_generation) {
                    answer(std::nullopt);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    readProperty(kManagerPath, kService, QStringLiteral("PrimaryConnection"),
                 [this](const std::optional<QVariant>& primaryValue) {
                     // When even this first read fails, the second is not tried and the answer is
                     // that there is no name.
                     if (!primaryValue) {
                         answer(std::nullopt);
                         return;
                     }
                     const QDBusObjectPath primary = objectPath(primaryValue);
                     readProperty(kManagerPath, kService, QStringLiteral("ActiveConnections"),
                                  [this, primary](const std::optional<QVariant>& activeValue) {
                                      Connections ordered;
                                      // The primary connection goes in front and is not listed
                                      // twice: primary 5 with active connections 4 and 5 gives 5,
                                      // 4. If the second read fails, the primary alone is still
                                      // tried.
                                      if (isObject(primary)) {
                                          ordered.append(primary);
                                      }
                                      for (const QDBusObjectPath& path :
                                           unmarshalled<QList<QDBusObjectPath>>(activeValue)) {
                                          if (isObject(path) && !ordered.contains(path)) {
                                              ordered.append(path);
                                          }
                                      }
                                      tryConnection(ordered, 0);
                                  });
                 });
}

void CurrentWiFiNetwork::tryConnection(const Connections& connections, qsizetype index)
{
    // Reached when the candidates are used up, and at once for an empty list.
    if (index >= connections.size()) {
        answer(std::nullopt);
        return;
    }
    const QString connection = connections.at(index).path();
    readProperty(connection, kActiveInterface, QStringLiteral("Type"),
                 [this, connections, index, connection](const std::optional<QVariant>& type) {
                     // A failed read of the type counts like a connection of another kind, so one
                     // that has just closed does not end the search.
                     if (type && type->toString() == kWirelessType) {
                         readDevice(connections, index, connection);
                     } else {
                         tryConnection(connections, index + 1);
                     }
                 });
}

void CurrentWiFiNetwork::readDevice(const Connections& connections, qsizetype index, const QString& connection)
{
    readProperty(connection, kActiveInterface, QStringLiteral("Devices"),
                 [this, connections, index](const std::optional<QVariant>& value) {
                     const auto devices = unmarshalled<QList<QDBusObjectPath>>(value);
                     // Only the first device is looked at. The test for an empty list must stay in
                     // front, because first() needs an element.
                     if (devices.isEmpty() || !isObject(devices.first())) {
                         tryConnection(connections, index + 1);
                         return;
                     }
                     readProperty(devices.first().path(), kWirelessInterface, QStringLiteral("ActiveAccessPoint"),
                                  [this, connections, index](const std::optional<QVariant>& accessPoint) {
                                      // A device that is not joined to an access point reports
                                      // "/", which sends the search on to the next connection.
                                      if (isObject(objectPath(accessPoint))) {
                                          readSsid(connections, index, objectPath(accessPoint).path());
                                      } else {
                                          tryConnection(connections, index + 1);
                                      }
                                  });
                 });
}

void CurrentWiFiNetwork::readSsid(const Connections& connections, qsizetype index, const QString& accessPoint)
{
    readProperty(accessPoint, kAccessPointInterface, QStringLiteral("Ssid"),
                 [this, connections, index](const std::optional<QVariant>& value) {
                     // An SSID is raw bytes with no declared encoding; it is read as UTF-8, and
                     // bytes that do not fit become replacement characters.
                     const auto ssid = unmarshalled<QByteArray>(value);
                     if (ssid.isEmpty()) {
                         tryConnection(connections, index + 1);
                     } else {
                         answer(QString::fromUtf8(ssid));
                     }
                 });
}

void CurrentWiFiNetwork::readProperty(const QString& path, const QString& interface, const QString& property,
                                      PropertyHandler handler)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << property;
    // The watcher is a child of this object and this object is also the receiver, so a reply
    // arriving after its destruction calls no handler.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handler = std::move(handler), generation = m_generation](QDBusPendingCallWatcher* finished) {
                // Scheduled before the early returns so that they do not leave the watcher behind.
                // Deletion waits for the event loop because the watcher is still emitting its
                // signal.
                finished->deleteLater();
                // The number was captured when the call was sent. A reply sent under 1 that
                // arrives when the count is 2 stops here, and its chain sends nothing more. A
                // handler that does run sends its next read in the same turn, under the same
                // number.
                if (generation != m_generation) {
                    return;
                }
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // A call that exceeds the timeout ends here too, so the chain goes on even when
                // NetworkManager stays silent.
                if (reply.isError()) {
                    if (!m_unavailableLogged) {
                        m_unavailableLogged = true;
                        LD_LOG(Default, General,
                               QStringLiteral("NetworkManager cannot tell the computer's Wi-Fi network (%1)")
                                   .arg(reply.error().message()));
                    }
                    handler(std::nullopt);
                    return;
                }
                handler(reply.value().variant());
            });
}

void CurrentWiFiNetwork::answer(const std::optional<QString>& ssid)
{
    // Stored before the signal, so a slot that calls ssid() reads the new answer. The signal is
    // sent even when the name is unchanged.
    m_ssid = ssid;
    emit refreshed();
}
