#include "app/TrayWatcher.h"

#include "foundation/logging/Logger.h"

#include <QDBusAbstractInterface>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString hostRegisteredProperty = QStringLiteral("IsStatusNotifierHostRegistered");
// A watcher that does not answer must not hold up the launch.
constexpr int watcherCallTimeout = 2000;

// Subscribing through a proxy's declared signal lets the connection use member-function pointers; the proxy adds the
// bus match rule when its signal is first connected, and follows the watcher's name to whichever peer owns it.
class StatusNotifierWatcherProxy final : public QDBusAbstractInterface {
    Q_OBJECT

public:
    StatusNotifierWatcherProxy(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(TrayWatcher::statusNotifierWatcherService, watcherPath,
                                 watcherInterface.toLatin1().constData(), bus, parent)
    {
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();
};

QDBusMessage hostRegisteredQuestion()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(TrayWatcher::statusNotifierWatcherService, watcherPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << watcherInterface << hostRegisteredProperty;
    return message;
}

QDBusMessage busPing()
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
}

bool isHostRegistered(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The selection a system tray of the display's default screen owns.
xcb_atom_t traySelection(xcb_connection_t* connection)
{
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        screen = 0;
    }
    std::free(host);
    return internAtom(connection, QByteArrayLiteral("_NET_SYSTEM_TRAY_S") + QByteArray::number(screen));
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// Adds the window's structure events (its destruction among them) to those this client hears of it: Qt's own tray
// code may have selected events on the same window over the same connection, and a client has one mask per window.
void hearDestruction(xcb_connection_t* connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    if (!attributes) {
        return;
    }
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

bool isStatusNotifierHostRegistered(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(TrayWatcher::statusNotifierWatcherService)) {
        return false;
    }
    return isHostRegistered(bus.call(hostRegisteredQuestion(), QDBus::Block, watcherCallTimeout));
}

} // namespace

const QString TrayWatcher::statusNotifierWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

bool TrayWatcher::isTrayAvailable(const QDBusConnection& sessionBus)
{
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_atom_t selection = traySelection(connection);
        if (selection != XCB_ATOM_NONE && selectionOwner(connection, selection) != XCB_WINDOW_NONE) {
            return true;
        }
    }
    return isStatusNotifierHostRegistered(sessionBus);
}

TrayWatcher::TrayWatcher(const QDBusConnection& sessionBus, QObject* parent)
    : QObject(parent), m_bus(sessionBus),
      m_serviceWatcher(new QDBusServiceWatcher(
          statusNotifierWatcherService, sessionBus,
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this))
{
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this,
            &TrayWatcher::statusNotifierWatcherRegistered);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &TrayWatcher::checkTrayGone);
    if (m_bus.isConnected()) {
        auto* proxy = new StatusNotifierWatcherProxy(m_bus, this);
        connect(proxy, &StatusNotifierWatcherProxy::StatusNotifierHostRegistered, this, &TrayWatcher::announceTray);
        connect(proxy, &StatusNotifierWatcherProxy::StatusNotifierHostUnregistered, this, &TrayWatcher::checkTrayGone);
        // The subscriptions go out without waiting for the bus to apply them; a call that comes back after them on
        // the same connection was read after them.
        m_bus.call(busPing(), QDBus::Block, watcherCallTimeout);
    }
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_atom_t manager = internAtom(connection, QByteArrayLiteral("MANAGER"));
        const xcb_atom_t selection = traySelection(connection);
        if (manager != XCB_ATOM_NONE && selection != XCB_ATOM_NONE) {
            // Qt's own connection already hears the root window's structure events, among them the announcement.
            m_atoms = SelectionAtoms{manager, selection};
            qGuiApp->installNativeEventFilter(this);
            followTrayOwner();
        }
    }
}

TrayWatcher::~TrayWatcher()
{
    if (m_atoms && qGuiApp != nullptr) {
        qGuiApp->removeNativeEventFilter(this);
    }
}

bool TrayWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_atoms || eventType != QByteArrayLiteral("xcb_generic_event_t")) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event another client sent, as a tray sends its announcement.
    const uint8_t type = event->response_type & 0x7F;
    if (type == XCB_DESTROY_NOTIFY && m_trayOwner != XCB_WINDOW_NONE &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_trayOwner) {
        m_trayOwner = XCB_WINDOW_NONE;
        // A tray that restarts may own the selection again already.
        followTrayOwner();
        checkTrayGone();
        return false;
    }
    if (type != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* clientMessage = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (clientMessage->type == m_atoms->manager && clientMessage->format == 32 &&
        clientMessage->data.data32[1] == m_atoms->selection) {
        followTrayOwner();
        announceTray();
    }
    // Qt's own tray icons hear it too.
    return false;
}

void TrayWatcher::statusNotifierWatcherRegistered()
{
    // A watcher with a host registered already says nothing more: it is asked.
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(hostRegisteredQuestion(), watcherCallTimeout), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater(); // not a window: the pending call's watcher
        if (isHostRegistered(finished->reply())) {
            announceTray();
        }
    });
}

void TrayWatcher::followTrayOwner()
{
    xcb_connection_t* connection = x11Connection();
    if (!m_atoms || connection == nullptr) {
        return;
    }
    const xcb_window_t owner = selectionOwner(connection, m_atoms->selection);
    if (owner != XCB_WINDOW_NONE && owner != m_trayOwner) {
        m_trayOwner = owner;
        hearDestruction(connection, owner);
    }
}

void TrayWatcher::checkTrayGone()
{
    // Asked from the event loop: the bus's name owner changes and the X server's events come before the other half of
    // the desktop may have had its say.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isTrayAvailable(m_bus)) {
                LD_LOG(Info, UserInterface, QStringLiteral("the tray went"));
                emit trayVanished();
            }
        },
        Qt::QueuedConnection);
}

void TrayWatcher::announceTray()
{
    LD_LOG(Info, UserInterface, QStringLiteral("a tray appeared"));
    QMetaObject::invokeMethod(this, &TrayWatcher::trayAppeared, Qt::QueuedConnection);
}

#include "TrayWatcher.moc"
