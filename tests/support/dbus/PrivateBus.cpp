#include "tests/support/dbus/PrivateBus.h"

#include <QDeadlineTimer>
#include <QDir>

namespace {

// The daemon prints its address as soon as it listens; on a loaded build machine that can take a while.
constexpr int kStartTimeoutMs = 10000;

} // namespace

PrivateBus::PrivateBus()
{
    // The benchmarks have no test main to name the source folder; the folder this was built from serves them.
    const QString config =
        QDir(qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR", QStringLiteral(LUMIDOCK_PROJECT_SOURCE_DIR)))
            .filePath(QStringLiteral("tests/support/dbus/session.conf"));
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartTimeoutMs)) {
        return;
    }
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!m_daemon.canReadLine() && !deadline.hasExpired()) {
        if (!m_daemon.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    if (m_daemon.canReadLine()) {
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : m_connections) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(kStartTimeoutMs)) {
            m_daemon.kill();
            m_daemon.waitForFinished(kStartTimeoutMs);
        }
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    const QString unique = name + QLatin1Char('@') + m_address;
    m_connections.append(unique);
    return QDBusConnection::connectToBus(m_address, unique);
}
