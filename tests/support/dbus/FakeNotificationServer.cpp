/*
 * Records the notifications sent to it and emits the signals a desktop would send back. The
 * exported object only translates D-Bus calls: Notify becomes a Shown record, which the server
 * numbers and stores, and CloseNotification becomes a NotificationClosed signal. Records stay in
 * the list after closing, so a test can look at them at any later point.
 */
#include "tests/support/dbus/FakeNotificationServer.h"

#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

class FakeNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotifications(FakeNotificationServer* server) : QObject(server), m_server(server) {}

public slots:
    QStringList GetCapabilities()
    {
        m_server->noteCapabilityQuery();
        return m_server->capabilities();
    }
    uint Notify(const QString& applicationName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        // A request to replace a notification is recorded as a new one with an id of its own. The
        // 0 in the record gives way to the real id in notify().
        Q_UNUSED(replacesId)
        Q_UNUSED(expireTimeout)
        return m_server->notify({0, applicationName, icon, summary, body, actions, hints});
    }
    // Reason 3 tells the client that its own call closed the notification, unlike the default 2
    // for a user's dismissal.
    void CloseNotification(uint id) { m_server->close(id, 3); }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("Lumidock tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }

private:
    FakeNotificationServer* m_server;
};

} // namespace

FakeNotificationServer::FakeNotificationServer(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    m_registered = m_bus.registerObject(kPath, new FakeNotifications(this), QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(kService);
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
}

uint FakeNotificationServer::notify(Shown shown)
{
    // Ids start at 1 and rise by one, so 0 is not given to the first notification; in the protocol
    // 0 means that nothing is replaced.
    shown.id = m_nextId++;
    m_shown.append(shown);
    // Notify is answered when the slot returns, after this function, so the signal sent here
    // leaves before the reply carrying the id.
    if (!m_invokedOnShowing.isEmpty()) {
        invokeAction(shown.id, m_invokedOnShowing);
    }
    emit notified(shown.id);
    return shown.id;
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_bus.send(signal);
}

void FakeNotificationServer::close(uint id, uint reason)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    m_bus.send(signal);
}

#include "FakeNotificationServer.moc"
