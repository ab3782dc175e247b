/*
 * Plays the login manager on a bus by exporting two objects whose calls and property reads go back
 * to the FakeLogind that owns them. An Inhibit call makes a pipe: the write end travels to the
 * client as the lock, while a socket notifier on the read end waits for end of file and then
 * records the closing time. The inhibitor records and the notifiers lie in two parallel lists, so
 * one index names a lock in both and in the signals. Closing is noticed through the event loop,
 * which therefore has to run in the fake's thread.
 */
#include "tests/support/dbus/FakeLogind.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");

class FakeManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeManager(FakeLogind* logind) : QObject(logind), m_logind(logind) {}

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        const int fd = m_logind->inhibit(what, who, why, mode);
        // The answer carries a copy; ours goes now, so only the client's copy keeps the pipe open.
        QDBusUnixFileDescriptor answer(fd);
        ::close(fd);
        return answer;
    }
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        Q_UNUSED(pid)
        return QDBusObjectPath(FakeLogind::sessionPath());
    }
    QDBusObjectPath GetSession(const QString& id)
    {
        Q_UNUSED(id)
        return QDBusObjectPath(FakeLogind::sessionPath());
    }

private:
    FakeLogind* m_logind;
};

class FakeSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
    Q_PROPERTY(QString State READ state)

public:
    explicit FakeSession(FakeLogind* logind) : QObject(logind), m_logind(logind) {}
    bool active() const { return m_logind->sessionActive(); }
    QString state() const { return m_logind->sessionState(); }

private:
    FakeLogind* m_logind;
};

} // namespace

QString FakeLogind::sessionPath()
{
    return QStringLiteral("/org/freedesktop/login1/session/_31");
}

FakeLogind::FakeLogind(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    m_clock.start();
    // The name is claimed last, so a client that waits for it finds both objects in place. The
    // chain stops at the first failure: if the manager's path is taken, neither the session nor
    // the name is registered.
    m_registered = m_bus.registerObject(kManagerPath, new FakeManager(this), QDBusConnection::ExportAllSlots) &&
                   m_bus.registerObject(sessionPath(), new FakeSession(this), QDBusConnection::ExportAllProperties) &&
                   m_bus.registerService(kService);
}

FakeLogind::~FakeLogind()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kManagerPath);
    m_bus.unregisterObject(sessionPath());
    // The entry of a closed lock is null, since its notifier was released and its descriptor
    // closed at that moment. For a lock still held the read end is closed here, because
    // QSocketNotifier does not own its descriptor.
    for (const auto& watch : m_watches) {
        if (watch) {
            ::close(static_cast<int>(watch->socket()));
        }
    }
}

int FakeLogind::inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
{
    int ends[2];
    // Close-on-exec keeps a program started meanwhile from inheriting the write end, which would
    // hold the lock open after the client let go.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    // Records are appended and not erased, so the index stays valid after the lock is closed. The
    // third lock taken has index 2 for good.
    const int index = static_cast<int>(m_inhibitors.size());
    m_inhibitors.push_back({what, who, why, mode, m_clock.elapsed(), std::nullopt});
    auto watch = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    // The read end becomes readable with end of file once every copy of the write end is closed.
    connect(watch.get(), &QSocketNotifier::activated, this, [this, index] {
        // Looked up by index at the time of the signal, as the list may have moved its elements
        // since the lock was taken.
        auto& notifier = m_watches[static_cast<std::size_t>(index)];
        char byte;
        // A byte written by the client is swallowed and the lock stays held; a result of 0, end of
        // file, goes on to the closing below.
        if (::read(static_cast<int>(notifier->socket()), &byte, 1) > 0) {
            return;
        }
        m_inhibitors[static_cast<std::size_t>(index)].closedAtMs = m_clock.elapsed();
        // Disabled before the descriptor is closed, so the notifier does not go on watching a
        // number the system may hand out again.
        notifier->setEnabled(false);
        ::close(static_cast<int>(notifier->socket()));
        // Deleted later: this runs inside the notifier's own signal.
        notifier.release()->deleteLater();
        emit inhibitorClosed(index);
    });
    // Stored before inhibitorTaken goes out, so a receiver finds the lock complete in both lists.
    m_watches.push_back(std::move(watch));
    emit inhibitorTaken(index);
    return ends[1];
}

void FakeLogind::emitPrepareForSleep(bool start)
{
    emitManagerSignal(QStringLiteral("PrepareForSleep"), start);
}

void FakeLogind::emitPrepareForShutdown(bool start)
{
    emitManagerSignal(QStringLiteral("PrepareForShutdown"), start);
}

void FakeLogind::emitManagerSignal(const QString& name, bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(kManagerPath, kManagerInterface, name);
    signal << start;
    m_bus.send(signal);
}

void FakeLogind::setSessionActive(bool active)
{
    m_active = active;
    // The new value is stored first, so a client that reads the property on hearing the signal
    // gets the same answer as the signal carried.
    announceSession({{QStringLiteral("Active"), active}}, {});
}

void FakeLogind::setSessionState(const QString& state)
{
    m_state = state;
    // State is named as invalidated without its value, so a client has to read the property again
    // to learn it.
    announceSession({}, {QStringLiteral("State")});
}

void FakeLogind::announceSession(const QVariantMap& changed, const QStringList& invalidated)
{
    QDBusMessage signal = QDBusMessage::createSignal(sessionPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.login1.Session") << changed << invalidated;
    m_bus.send(signal);
}

#include "FakeLogind.moc"
