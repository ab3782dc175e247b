#include "desktop/SingleInstance.h"

#include "foundation/logging/Logger.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QStandardPaths>

namespace {

constexpr auto kReopenTimeout = std::chrono::milliseconds(3000);
const QString kReopen = QStringLiteral("Reopen");

// Serves Reopen on the first copy's object. A virtual object, because the interface is named after the identifier
// and so is not known when the code is compiled.
class ReopenTarget final : public QDBusVirtualObject {
public:
    ReopenTarget(QString interfaceName, SingleInstance* instance)
        : QDBusVirtualObject(instance), m_interface(std::move(interfaceName)), m_instance(instance)
    {
    }

    QString introspect(const QString& path) const override
    {
        Q_UNUSED(path)
        return QStringLiteral("<interface name=\"%1\"><method name=\"Reopen\"/></interface>").arg(m_interface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != m_interface ||
            message.member() != kReopen) {
            return false;
        }
        connection.send(message.createReply());
        // The signal goes out after the reply, so the later copy is not held up by what the reopen does.
        QMetaObject::invokeMethod(m_instance, &SingleInstance::reopenRequested, Qt::QueuedConnection);
        return true;
    }

private:
    QString m_interface;
    SingleInstance* m_instance;
};

} // namespace

QString SingleInstance::applicationIdentifier()
{
    return QStringLiteral("com.trandel.AccessoryLumidock");
}

SingleInstance::SingleInstance(const QDBusConnection& sessionBus, QString identifier, QObject* parent)
    : QObject(parent), m_bus(sessionBus), m_identifier(std::move(identifier))
{
}

SingleInstance::~SingleInstance()
{
    if (m_ownsName) {
        m_bus.unregisterObject(objectPath(m_identifier));
        m_bus.interface()->unregisterService(m_identifier);
    }
}

QString SingleInstance::objectPath(const QString& identifier)
{
    return QLatin1Char('/') + QString(identifier).replace(QLatin1Char('.'), QLatin1Char('/'));
}

QString SingleInstance::interfaceName(const QString& identifier)
{
    return identifier;
}

SingleInstance::Outcome SingleInstance::claim()
{
    if (!m_bus.isConnected()) {
        LD_LOG(Default, General,
               QStringLiteral("no session bus (%1): a lock file keeps a second copy from running")
                   .arg(m_bus.lastError().message()));
        return claimLockFile();
    }
    // The object is in place before the name is ours, so a copy started right after finds Reopen answered.
    const QString path = objectPath(m_identifier);
    m_bus.registerVirtualObject(path, new ReopenTarget(interfaceName(m_identifier), this));
    const auto registration = m_bus.interface()->registerService(
        m_identifier, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!registration.isValid()) {
        m_bus.unregisterObject(path);
        LD_LOG(
            Error, General,
            QStringLiteral("could not claim the session-bus name %1 (%2): a lock file keeps a second copy from running")
                .arg(m_identifier, registration.error().message()));
        return claimLockFile();
    }
    if (registration.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return Outcome::OnlyInstance;
    }
    m_bus.unregisterObject(path);
    LD_LOG(Default, General, QStringLiteral("another copy of the application runs; asking it to reopen"));
    const QDBusMessage call = QDBusMessage::createMethodCall(m_identifier, path, interfaceName(m_identifier), kReopen);
    const QDBusMessage answer = m_bus.call(call, QDBus::BlockWithGui, static_cast<int>(kReopenTimeout.count()));
    if (answer.type() == QDBusMessage::ErrorMessage) {
        LD_LOG(Error, General,
               QStringLiteral("the running copy did not answer the reopen request: %1").arg(answer.errorMessage()));
    }
    return Outcome::AnotherInstanceRuns;
}

bool SingleInstance::isRunning(const QDBusConnection& sessionBus, const QString& identifier)
{
    if (sessionBus.isConnected()) {
        const auto registered = sessionBus.interface()->isServiceRegistered(identifier);
        return registered.isValid() && registered.value();
    }
    QLockFile probe(lockFilePath(identifier));
    probe.setStaleLockTime(0);
    return !probe.tryLock(0) && probe.error() == QLockFile::LockFailedError;
}

QString SingleInstance::lockFilePath(const QString& identifier)
{
    // QStandardPaths reads $XDG_RUNTIME_DIR and makes a private folder of its own when it is unset.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(identifier + QStringLiteral(".lock"));
}

SingleInstance::Outcome SingleInstance::claimLockFile()
{
    auto lockFile = std::make_unique<QLockFile>(lockFilePath(m_identifier));
    // A lock is stale only when the process that holds it is gone, never because of its age: a copy may run for
    // weeks.
    lockFile->setStaleLockTime(0);
    if (lockFile->tryLock(0)) {
        m_lockFile = std::move(lockFile);
        return Outcome::OnlyInstance;
    }
    if (lockFile->error() == QLockFile::LockFailedError) {
        LD_LOG(Default, General,
               QStringLiteral("another copy of the application runs (lock file %1)").arg(lockFilePath(m_identifier)));
        return Outcome::AnotherInstanceRuns;
    }
    // An unwritable runtime folder must not keep the program from starting at all.
    LD_LOG(Error, General,
           QStringLiteral("could not create the lock file %1; running without the one-copy check")
               .arg(lockFilePath(m_identifier)));
    return Outcome::OnlyInstance;
}
