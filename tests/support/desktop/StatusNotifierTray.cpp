/*
 * Runs a watcher and a tray bar as two programs in the session, and talks to the watcher and to
 * tray items over a session bus connection. start() comes first; waitForItem() and activateItem()
 * then both find the item through itemOf(), which reads the watcher's list and matches each
 * entry's bus owner against a process id. Nothing is cached, so each look sees the list as it is
 * then. A failure leaves its reason in m_error, which a later success does not clear.
 */
#include "tests/support/desktop/StatusNotifierTray.h"

#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto trayLimit = 15s;
const QString barProgram = QStringLiteral("gtk-sni-tray-standalone");
const QString watcherProgram = QStringLiteral("status-notifier-watcher");
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
// Where an item that was registered by its service alone serves.
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// The bus name in front of the first slash: ":1.42/StatusNotifierItem" gives ":1.42", and a name
// without a slash comes back whole.
QString serviceOf(const QString& item)
{
    return item.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
}

} // namespace

StatusNotifierTray::StatusNotifierTray(DesktopSession& session)
    : m_session(session), m_bus(session.connectSessionBus(QStringLiteral("status-notifier-tray")))
{
}

StatusNotifierTray::~StatusNotifierTray()
{
    // The bar goes first, so that its host is not left running without the watcher. Either pointer
    // is null when start() did not get that far.
    if (m_bar != nullptr) {
        m_session.stopProgram(m_bar);
    }
    if (m_watcher != nullptr) {
        m_session.stopProgram(m_watcher);
    }
}

bool StatusNotifierTray::start()
{
    // The bar can start a watcher of its own, but its host may then ask the watcher before the watcher has taken its
    // name, and the bar ends: the watcher comes first, as a desktop's session starts it first.
    m_watcher = m_session.startProgram(watcherProgram, watcherProgram, {});
    if (m_watcher == nullptr) {
        m_error = m_session.errorString();
        return false;
    }
    if (!waitUntil([this] { return m_bus.interface()->isServiceRegistered(watcherService).value(); }, trayLimit)) {
        m_error = QStringLiteral("the watcher did not register: %1").arg(m_session.programOutput(watcherProgram));
        return false;
    }
    m_bar = m_session.startProgram(barProgram, barProgram, {QStringLiteral("--top")});
    if (m_bar == nullptr) {
        m_error = m_session.errorString();
        return false;
    }
    return true;
}

QStringList StatusNotifierTray::registeredItems()
{
    QDBusMessage question =
        QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = m_bus.call(question, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Properties.Get wraps the value in a variant, which has to be unwrapped before the string
    // list can be read.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
}

std::optional<QString> StatusNotifierTray::itemOf(qint64 processId)
{
    // A watcher names an item by its service, or by the bus name of the program that registered it, and a path.
    const QStringList items = registeredItems();
    // The names alone do not tell whose an item is, so the bus is asked for the process behind
    // each; an invalid reply, as for a name without an owner, is passed over. With several items
    // of one process, the first listed wins.
    const auto item = std::find_if(items.cbegin(), items.cend(), [&](const QString& name) {
        const QDBusReply<uint> owner = m_bus.interface()->servicePid(serviceOf(name));
        return owner.isValid() && owner.value() == processId;
    });
    return item != items.cend() ? std::optional<QString>(*item) : std::nullopt;
}

bool StatusNotifierTray::waitForItem(qint64 processId)
{
    if (waitUntil([&] { return itemOf(processId).has_value(); }, trayLimit)) {
        return true;
    }
    m_error = QStringLiteral("no item of the program is registered with the watcher (it has: %1); the bar wrote: %2")
                  .arg(registeredItems().join(QStringLiteral(", ")), m_session.programOutput(barProgram));
    return false;
}

bool StatusNotifierTray::activateItem(qint64 processId)
{
    const std::optional<QString> item = itemOf(processId);
    if (!item) {
        m_error = QStringLiteral("the program has no item registered with the watcher");
        return false;
    }
    // What follows the service, without its leading slash: ":1.42/org/example/Item" gives
    // "org/example/Item", and the slash is put back below. It is empty for an item named by its
    // service alone.
    const QString path = item->section(QLatin1Char('/'), 1, -1, QString::SectionSkipEmpty);
    QDBusMessage activation =
        QDBusMessage::createMethodCall(serviceOf(*item), path.isEmpty() ? itemPath : QLatin1Char('/') + path,
                                       itemInterface, QStringLiteral("Activate"));
    // Where the click was, which the program does not use.
    activation << 0 << 0;
    const QDBusMessage reply = m_bus.call(activation, QDBus::Block, 2000);
    // An error reply and no reply within the 2 seconds both end here.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QStringLiteral("the item %1 did not take Activate: %2").arg(*item, reply.errorMessage());
        return false;
    }
    return true;
}
