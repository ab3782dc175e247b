/*
 * Shows notifications through the desktop's notification server and reports which action the user
 * chose. A request first waits for the server's capabilities, which are asked for once and cached,
 * and is then sent with Notify; the id in the reply becomes the key under which its user info and
 * offered actions are remembered. Later signals from the server are looked up by that id. Signals
 * can be handled before the reply that makes their id known, so they are held back while a Notify
 * call is unanswered and replayed afterwards.
 */
#include "desktop/UserNotificationCenter.h"

#include "foundation/logging/Logger.h"

#include <QDBusAbstractInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <utility>

namespace {

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr const char* kInterface = "org.freedesktop.Notifications";

// The proxy's declared signals let every connection use member-function pointers. Qt delivers a proxy's signals
// only from the peer that owns the service name, so no other program on the bus can answer for the server.
class NotificationsProxy final : public QDBusAbstractInterface {
    Q_OBJECT

public:
    NotificationsProxy(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(kNotificationsService, kPath, kInterface, bus, parent)
    {
    }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

// The constructor creates the proxy as a direct child, so this lookup by type finds it in every
// method called after construction.
NotificationsProxy* proxyOf(const QObject& centre)
{
    return centre.findChild<NotificationsProxy*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

QString UserNotificationCenter::defaultActionIdentifier()
{
    return QStringLiteral("default");
}

UserNotificationCenter::UserNotificationCenter(const QDBusConnection& sessionBus, QString applicationName,
                                               QString desktopEntry, QObject* parent)
    : QObject(parent), m_bus(sessionBus), m_applicationName(std::move(applicationName)),
      m_desktopEntry(std::move(desktopEntry))
{
    auto* proxy = new NotificationsProxy(m_bus, this);
    connect(proxy, &NotificationsProxy::ActionInvoked, this, &UserNotificationCenter::actionInvoked);
    connect(proxy, &NotificationsProxy::NotificationClosed, this, [this](uint id, uint) { notificationClosed(id); });
}

UserNotificationCenter::~UserNotificationCenter() = default;

// Any reply from the server counts as authorized, even an empty capability list; only an error
// means denied. The context must not be null: the answer is given only while it is alive, and a
// null guard looks the same as a destroyed one.
void UserNotificationCenter::getAuthorizationStatus(const QObject* context,
                                                    std::function<void(AuthorizationStatus status)> answer)
{
    // Asked afresh each time: a server that starts after the program (both started at login) is found later.
    m_capabilities.reset();
    withCapabilities([guard = QPointer<const QObject>(context),
                      answer = std::move(answer)](const std::optional<QStringList>& capabilities) {
        if (guard) {
            answer(capabilities ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
        }
    });
}

void UserNotificationCenter::add(const Request& request, const QObject* context,
                                 std::function<void(bool delivered)> completion)
{
    std::function<void(bool)> done;
    if (completion) {
        // A QPointer is null both when no context was given and when it has been destroyed, so
        // hasContext keeps the two apart: without a context the completion always runs, with a
        // dead one it is dropped. The notification itself is sent either way.
        done = [guard = QPointer<const QObject>(context), hasContext = context != nullptr,
                completion = std::move(completion)](bool delivered) {
            if (!hasContext || guard) {
                completion(delivered);
            }
        };
    }
    withCapabilities([this, request, done](const std::optional<QStringList>& capabilities) {
        if (!capabilities) {
            LD_LOG(Error, General,
                   QStringLiteral("no notification server answers: \"%1\" is not shown").arg(request.title));
            if (done) {
                done(false);
            }
            return;
        }
        post(request, *capabilities, done);
    });
}

// Runs the handler at once when the list is cached, else queues it. Three add() calls before the
// first answer thus cause one GetCapabilities call and three queued handlers, run in the order
// they were added.
void UserNotificationCenter::withCapabilities(CapabilitiesHandler handler)
{
    if (m_capabilities) {
        handler(m_capabilities);
        return;
    }
    m_waitingForCapabilities.push_back(std::move(handler));
    if (m_capabilitiesAsked) {
        return;
    }
    m_capabilitiesAsked = true;
    auto* watcher = new QDBusPendingCallWatcher(proxyOf(*this)->asyncCall(QStringLiteral("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &UserNotificationCenter::capabilitiesAnswered);
}

void UserNotificationCenter::capabilitiesAnswered(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    // Cleared before the handlers run, so a handler that asks again starts a new call instead of
    // queueing behind one that has ended.
    m_capabilitiesAsked = false;
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) {
        m_capabilities.reset();
    } else {
        m_capabilities = reply.value();
    }
    // A handler's callback may call getAuthorizationStatus(), which resets the cached list and
    // queues a new handler. The copy gives the remaining handlers the same answer, and the
    // exchange keeps the list being walked apart from the one that grows.
    const std::optional<QStringList> answer = m_capabilities;
    for (const CapabilitiesHandler& handler : std::exchange(m_waitingForCapabilities, {})) {
        handler(answer);
    }
}

// Builds the flat list Notify expects, with identifier and title alternating. A default title
// "Open" and a category with the action "off", titled "Turn off", give: default, Open, off, Turn
// off. A request without a category identifier gets no category actions, even if a category has an
// empty one too.
QStringList UserNotificationCenter::actionsOf(const Request& request) const
{
    QStringList actions;
    if (!request.defaultActionTitle.isEmpty()) {
        actions << defaultActionIdentifier() << request.defaultActionTitle;
    }
    for (const Category& category : m_categories) {
        if (category.identifier == request.categoryIdentifier && !request.categoryIdentifier.isEmpty()) {
            for (const Action& action : category.actions) {
                actions << action.identifier << action.title;
            }
        }
    }
    return actions;
}

// Fits the request to what the server can do. Escaping is applied only for servers that read
// markup, as others would show the escape sequences as text. Without action support nothing is
// offered, and no action is accepted later either.
void UserNotificationCenter::post(const Request& request, const QStringList& capabilities,
                                  std::function<void(bool delivered)> completion)
{
    // Where the server reads markup in bodies, outside text in the body must not become markup.
    const QString body =
        capabilities.contains(QLatin1String("body-markup")) ? request.body.toHtmlEscaped() : request.body;
    const QStringList actions = capabilities.contains(QLatin1String("actions")) ? actionsOf(request) : QStringList();
    QStringList actionIdentifiers;
    // Every second entry from 0 is an identifier: of the four entries default, Open, off, Turn
    // off, indexes 0 and 2 keep default and off. actionInvoked() accepts only these.
    for (qsizetype i = 0; i < actions.size(); i += 2) {
        actionIdentifiers.append(actions.at(i));
    }
    // The urgency hint must travel as a single byte, hence uchar wrapped with fromValue; 1 is
    // normal urgency.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_desktopEntry},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // The C++ types set the call's signature, so the casts matter. An id of 0 asks for a new
    // notification instead of replacing one, and -1 leaves the display time to the server.
    const QDBusPendingCall call =
        proxyOf(*this)->asyncCall(QStringLiteral("Notify"), m_applicationName, uint(0), m_desktopEntry, request.title,
                                  body, actions, hints, int(-1));
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    // Each increment is matched by one decrement in notifyAnswered(), whether the call succeeds or
    // fails. A missed one would keep unknown signals piling up in m_earlySignals.
    ++m_unansweredNotifyCalls;
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, userInfo = request.userInfo, title = request.title, actionIdentifiers,
         completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            std::optional<uint> shown;
            if (reply.isError()) {
                // Read again before the next one: the server may have gone or been replaced.
                m_capabilities.reset();
                LD_LOG(Error, General,
                       QStringLiteral("the notification \"%1\" was not shown: %2").arg(title, reply.error().message()));
            } else {
                shown = reply.value();
                // Has to come before notifyAnswered(), whose replayed signals look the id up here.
                m_delivered.insert(*shown, {userInfo, actionIdentifiers});
            }
            if (completion) {
                completion(shown.has_value());
            }
            // What the server said of it before this answer, as if it came after.
            notifyAnswered(shown);
        });
}

// Decides whether a signal must wait. A known id can be handled now, and with no call unanswered
// an unknown id cannot be ours. Otherwise it may belong to a reply still to come: a click on id 7
// handled before the reply naming 7 is stored here, then replayed by notifyAnswered().
bool UserNotificationCenter::keptForAnswer(uint id, const std::optional<QString>& actionKey)
{
    if (m_delivered.contains(id) || m_unansweredNotifyCalls == 0) {
        return false;
    }
    m_earlySignals.append({id, actionKey});
    return true;
}

// With two calls open and 7 answered, a stored signal for 8 stays for the second reply. A failed
// call passes no id, so it replays nothing but still lowers the count.
void UserNotificationCenter::notifyAnswered(std::optional<uint> id)
{
    --m_unansweredNotifyCalls;
    QList<EarlySignal> named;
    for (auto signal = m_earlySignals.begin(); id && signal != m_earlySignals.end();) {
        if (signal->id == *id) {
            named.append(*signal);
            signal = m_earlySignals.erase(signal);
        } else {
            ++signal;
        }
    }
    // Once nothing is awaited, what is left was about other programs' notifications.
    if (m_unansweredNotifyCalls == 0) {
        m_earlySignals.clear();
    }
    // Replayed from a separate list because handling can append to m_earlySignals. If 7 was
    // clicked and then closed while another call is open, the click removes 7 from m_delivered, so
    // the close is stored once more until the count reaches zero.
    for (const EarlySignal& signal : named) {
        if (signal.actionKey) {
            actionInvoked(signal.id, *signal.actionKey);
        } else {
            notificationClosed(signal.id);
        }
    }
}

// Forgets the notification, so m_delivered does not keep closed ones. Removing an id that is not
// there, such as one already answered by an action, does nothing.
void UserNotificationCenter::notificationClosed(uint id)
{
    if (!keptForAnswer(id, std::nullopt)) {
        m_delivered.remove(id);
    }
}

void UserNotificationCenter::actionInvoked(uint id, const QString& actionKey)
{
    if (keptForAnswer(id, actionKey)) {
        return;
    }
    const auto delivered = m_delivered.constFind(id);
    // Another program's notification, or an action this one never offered.
    if (delivered == m_delivered.constEnd() || !delivered->actionIdentifiers.contains(actionKey)) {
        return;
    }
    // Copied out and erased before the signal: a slot may add notifications and change the map,
    // and a second click on the same notification finds no entry and is not reported again.
    const QVariantMap userInfo = delivered->userInfo;
    m_delivered.erase(delivered);
    emit didReceiveResponse(actionKey, userInfo);
}

#include "UserNotificationCenter.moc"
