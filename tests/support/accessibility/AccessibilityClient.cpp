#include "tests/support/accessibility/AccessibilityClient.h"

#include "tests/support/dbus/EventLoopCall.h"

#include "tests/support/timing/EventLoopWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QUuid>

#include <utility>

namespace {

// Where the registry lists the applications, as the children of the desktop, and where it takes event listeners.
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Applications send an event only while some client listens for it.
const QString focusEvent = QStringLiteral("object:state-changed:focused");

// The registry takes a listener at once; one that has not within this is stuck (its user starts it anew).
constexpr std::chrono::milliseconds registrationLimit{20000};

// Deeper than any window of the program: a tree that goes on is broken, not searched further.
constexpr int depthLimit = 64;

using Visitor = std::function<bool(const AccessibleObject&)>;

// Visits the showing objects below the parent, depth first; false once the visitor asked to stop.
bool visitShowing(const AccessibleObject& parent, const Visitor& visit, int depth = 0)
{
    if (depth > depthLimit) {
        return true;
    }
    for (const AccessibleObject& child : parent.children()) {
        if (!child.hasState(AccessibleState::Showing)) {
            continue;
        }
        if (!visit(child) || !visitShowing(child, visit, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool matches(const AccessibleObject& object, const AccessibilityClient::Query& query)
{
    if (query.role && object.role() != static_cast<unsigned>(*query.role)) {
        return false;
    }
    return !query.name || object.name() == *query.name;
}

} // namespace

AccessibilityClient::AccessibilityClient(const QString& busAddress, QObject* parent)
    : QObject(parent),
      m_connectionName(QStringLiteral("accessibility-client-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!bus.isConnected()) {
        m_error = QStringLiteral("no accessibility bus at %1: %2").arg(busAddress, bus.lastError().message());
        return;
    }
    // QtDBus hears a signal of any sender only through a slot named by its signature: there is no functor form.
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                this, SLOT(stateChanged(QDBusMessage)));
    QDBusMessage registration =
        QDBusMessage::createMethodCall(registryService, registryPath, registryService, QStringLiteral("RegisterEvent"));
    registration.setArguments({focusEvent});
    const QDBusMessage reply = callWithEventLoop(bus, registration, registrationLimit);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QStringLiteral("the registry took no event listener: %1").arg(reply.errorMessage());
    }
}

AccessibilityClient::~AccessibilityClient()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection AccessibilityClient::bus() const
{
    return QDBusConnection(m_connectionName);
}

void AccessibilityClient::stateChanged(const QDBusMessage& message)
{
    // The state's name, then 1 when the object gained it and 0 when it lost it. Nothing is asked of the object here:
    // a call would run the event loop inside the delivery of this signal.
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(1).toInt() != 1) {
        return;
    }
    const QString state = arguments.at(0).toString();
    if (state == QLatin1String("focused")) {
        m_focused = AccessibleObject(bus(), message.service(), message.path());
    } else if (state == QLatin1String("showing")) {
        m_newlyShown.append(AccessibleObject(bus(), message.service(), message.path()));
    }
}

std::optional<AccessibleObject> AccessibilityClient::waitForApplication(qint64 processId,
                                                                        std::chrono::milliseconds limit) const
{
    const AccessibleObject desktop(bus(), registryService, rootPath);
    std::optional<AccessibleObject> found;
    waitUntil(
        [&] {
            for (const AccessibleObject& application : desktop.children()) {
                // The bus knows which process holds each connection: an application cannot pass for another.
                const QDBusReply<uint> owner = bus().interface()->servicePid(application.service());
                if (owner.isValid() && owner.value() == processId) {
                    found = application;
                }
            }
            return found.has_value();
        },
        limit);
    return found;
}

std::optional<AccessibleObject> AccessibilityClient::focused() const
{
    if (m_focused && m_focused->hasState(AccessibleState::Focused)) {
        return m_focused;
    }
    return std::nullopt;
}

std::optional<AccessibleObject> AccessibilityClient::shownMenu() const
{
    const QList<AccessibleObject> shown = std::exchange(m_newlyShown, {});
    for (const AccessibleObject& object : shown) {
        if (object.role() == static_cast<unsigned>(AccessibleRole::PopupMenu)) {
            m_shownMenu = object;
        }
    }
    if (m_shownMenu && m_shownMenu->hasState(AccessibleState::Showing)) {
        return m_shownMenu;
    }
    return std::nullopt;
}

std::optional<AccessibleObject> AccessibilityClient::windowOf(const AccessibleObject& object)
{
    AccessibleObject window = object;
    for (int depth = 0; depth < depthLimit; ++depth) {
        const std::optional<AccessibleObject> parent = window.parent();
        if (!parent || parent->service() != object.service()) {
            return std::nullopt;
        }
        if (parent->path() == rootPath) {
            return window;
        }
        window = *parent;
    }
    return std::nullopt;
}

QList<AccessibleObject> AccessibilityClient::windows(const AccessibleObject& application) const
{
    QList<AccessibleObject> windows = application.children();
    if (const std::optional<AccessibleObject> focus = focused(); focus && focus->service() == application.service()) {
        if (const std::optional<AccessibleObject> popup = windowOf(*focus); popup && !windows.contains(*popup)) {
            windows.prepend(*popup);
        }
    }
    return windows;
}

std::optional<AccessibleObject> AccessibilityClient::findBelow(const AccessibleObject& root, const Query& query)
{
    std::optional<AccessibleObject> found;
    visitShowing(root, [&](const AccessibleObject& object) {
        if (matches(object, query)) {
            found = object;
        }
        return !found;
    });
    return found;
}

std::optional<AccessibleObject> AccessibilityClient::find(const AccessibleObject& application, const Query& query) const
{
    for (const AccessibleObject& window : windows(application)) {
        if (!window.hasState(AccessibleState::Showing)) {
            continue;
        }
        if (matches(window, query)) {
            return window;
        }
        if (std::optional<AccessibleObject> found = findBelow(window, query)) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<AccessibleObject> AccessibilityClient::waitFor(const AccessibleObject& application, const Query& query,
                                                             std::chrono::milliseconds limit) const
{
    std::optional<AccessibleObject> found;
    waitUntil([&] { return (found = find(application, query)).has_value(); }, limit);
    return found;
}

QList<AccessibleObject> AccessibilityClient::findAll(const AccessibleObject& root, const Query& query)
{
    QList<AccessibleObject> found;
    visitShowing(root, [&](const AccessibleObject& object) {
        if (matches(object, query)) {
            found.append(object);
        }
        return true;
    });
    return found;
}
