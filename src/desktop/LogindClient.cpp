/*
 * Follows logind over the system bus with asynchronous calls, so no method here waits for a reply.
 * One path runs from the constructor: find the session, subscribe to its property changes, read
 * its properties, and turn differences from the remembered state into signals. The other path is
 * the inhibitor lock, where a wanted flag, a pending flag and the held descriptor together decide
 * what a late reply means. Errors showing that logind is absent from either path end in giveUp(),
 * which marks the client unavailable for good.
 */
#include "desktop/LogindClient.h"

#include "foundation/logging/Logger.h"

#include <QCoreApplication>
#include <QDBusAbstractInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Subscribing through a proxy's declared signals lets every connection use member-function pointers; the proxy
// adds the bus match rule when its signal is first connected.
class ManagerProxy final : public QDBusAbstractInterface {
    Q_OBJECT

public:
    ManagerProxy(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(kLogindService, kLogindManagerPath, kManagerInterface.toLatin1().constData(), bus,
                                 parent)
    {
    }

signals:
    // Qt matches these signals to the bus by name and parameter types, so their spelling and
    // signatures must stay exactly as logind sends them.
    void PrepareForSleep(bool start);
    void PrepareForShutdown(bool start);
    void SessionRemoved(const QString& id, const QDBusObjectPath& path);
};

class PropertiesProxy final : public QDBusAbstractInterface {
    Q_OBJECT

public:
    PropertiesProxy(const QDBusConnection& bus, const QString& path, QObject* parent)
        : QDBusAbstractInterface(kLogindService, path, kPropertiesInterface.toLatin1().constData(), bus, parent)
    {
    }

signals:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
};

} // namespace

LogindClient::LogindClient(const QDBusConnection& systemBus, QObject* parent) : QObject(parent), m_bus(systemBus)
{
    if (!m_bus.isConnected()) {
        giveUp(QStringLiteral("no system bus (%1)").arg(m_bus.lastError().message()));
        return;
    }
    auto* manager = new ManagerProxy(m_bus, this);
    connect(manager, &ManagerProxy::PrepareForSleep, this, &LogindClient::prepareForSleep);
    connect(manager, &ManagerProxy::PrepareForShutdown, this, &LogindClient::prepareForShutdown);
    // A removed session can no longer be read, so its end is fed in as a made-up "closing" state.
    // The map has no Active entry, which leaves the remembered activity as it is. Until the
    // session is found m_session is empty and no removal matches.
    connect(manager, &ManagerProxy::SessionRemoved, this, [this](const QString&, const QDBusObjectPath& path) {
        if (path == m_session) {
            applySession({{QStringLiteral("State"), QStringLiteral("closing")}});
        }
    });
    findSession();
}

LogindClient::~LogindClient() = default;

void LogindClient::findSession()
{
    // The desktop names the session it started us in; a program started otherwise is found by its process.
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindManagerPath, kManagerInterface,
                                                       sessionId.isEmpty() ? QStringLiteral("GetSessionByPID")
                                                                           : QStringLiteral("GetSession"));
    if (sessionId.isEmpty()) {
        // The cast matters: GetSessionByPID takes an unsigned 32-bit number, and Qt derives the
        // bus type from the C++ type, so a plain pid_t would go out as a signed one.
        call << static_cast<uint>(::getpid());
    } else {
        call << sessionId;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            if (!giveUpIfMissing(reply.error().name(), reply.error().message())) {
                LD_LOG(Default, General,
                       QStringLiteral("no logind session for this program (%1): session changes are "
                                      "not followed")
                           .arg(reply.error().message()));
            }
            return;
        }
        watchSession(reply.value());
    });
}

// Subscribes first and reads afterwards, so a change that falls between the two leads to another
// read instead of being missed.
void LogindClient::watchSession(const QDBusObjectPath& session)
{
    m_session = session;
    auto* properties = new PropertiesProxy(m_bus, session.path(), this);
    // logind announces Active with its value but not State, so any change reads both again.
    connect(properties, &PropertiesProxy::PropertiesChanged, this,
            [this](const QString& interface, const QVariantMap&, const QStringList&) {
                // The signal reports changes for whichever interface of the object they belong to;
                // only the session's own are of use here.
                if (interface == kSessionInterface) {
                    readSession();
                }
            });
    readSession();
}

// Several reads may be under way at once when changes come quickly. That does no harm, since
// applySession() emits only for differences. An error other than a missing logind keeps the last
// known state.
void LogindClient::readSession()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, m_session.path(), kPropertiesInterface,
                                                       QStringLiteral("GetAll"));
    call << kSessionInterface;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *finished;
        if (reply.isError()) {
            giveUpIfMissing(reply.error().name(), reply.error().message());
            return;
        }
        applySession(reply.value());
    });
}

// Accepts partial maps: a missing Active, or one that is not a bool, changes nothing. An empty
// optional differs from both true and false, so the first value learnt is emitted even when it is
// false; after that, false followed by false emits nothing. Closing is latched and never taken
// back.
void LogindClient::applySession(const QVariantMap& properties)
{
    const auto active = properties.constFind(QStringLiteral("Active"));
    if (active != properties.constEnd() && active->metaType() == QMetaType::fromType<bool>() &&
        m_sessionActive != active->toBool()) {
        m_sessionActive = active->toBool();
        emit sessionActiveChanged(*m_sessionActive);
    }
    if (!m_sessionClosing && properties.value(QStringLiteral("State")).toString() == QLatin1String("closing")) {
        m_sessionClosing = true;
        emit sessionClosing();
    }
}

void LogindClient::takeInhibitor()
{
    // Set before the early return, so that a take, release and take again during one pending call
    // still makes only one call, and its reply is kept because the lock is wanted by then.
    m_inhibitWanted = true;
    if (!m_available || m_inhibitor.isValid() || m_inhibitPending) {
        return;
    }
    m_inhibitPending = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindManagerPath, kManagerInterface,
                                                       QStringLiteral("Inhibit"));
    // The order is what, who, why and mode. One lock covers both sleep and shutdown, so dropping a
    // single descriptor lets either go ahead.
    call << QStringLiteral("sleep:shutdown") << QCoreApplication::applicationName()
         << QStringLiteral("Switching the lights off first") << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &LogindClient::onInhibitReply);
}

void LogindClient::onInhibitReply(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    // Cleared on every path, including errors, or a later takeInhibitor() would wait for ever on a
    // call that has already ended.
    m_inhibitPending = false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (reply.isError()) {
        if (!giveUpIfMissing(reply.error().name(), reply.error().message())) {
            LD_LOG(Error, General,
                   QStringLiteral("logind refused the sleep inhibitor: %1").arg(reply.error().message()));
        }
        return;
    }
    // Released while it was being asked for: the descriptor closes with the reply.
    if (!m_inhibitWanted || !reply.value().isValid()) {
        return;
    }
    // A descriptor of our own, so the lock goes exactly when we drop it, not when Qt frees the reply message.
    m_inhibitor.setFileDescriptor(reply.value().fileDescriptor());
    emit inhibitorTaken();
}

// Clearing the wanted flag deals with a lock still on its way, which onInhibitReply() then
// discards without a signal. A lock already held is given up by overwriting the descriptor:
// closing it is what tells logind to stop waiting. inhibitorReleased() is emitted only in that
// second case.
void LogindClient::releaseInhibitor()
{
    m_inhibitWanted = false;
    if (m_inhibitor.isValid()) {
        m_inhibitor = QDBusUnixFileDescriptor();
        emit inhibitorReleased();
    }
}

// Only these two errors end the client. Others, such as a process that belongs to no session,
// leave it available, so the inhibitor still works without session events.
bool LogindClient::giveUpIfMissing(const QString& errorName, const QString& message)
{
    // No owner of the name and nothing to activate it: this machine runs without logind.
    if (errorName != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
        errorName != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return false;
    }
    giveUp(QStringLiteral("logind is not running (%1)").arg(message));
    return true;
}

void LogindClient::giveUp(const QString& reason)
{
    // Several calls may fail one after another for the same reason; the flag lets only the first
    // log and emit.
    if (!m_available) {
        return;
    }
    m_available = false;
    LD_LOG(Default, General, QStringLiteral("%1: running without sleep, power-off and session events").arg(reason));
    // Queued, so that a caller connecting right after construction hears of it too.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit unavailable(reason); }, Qt::QueuedConnection);
}

#include "LogindClient.moc"
