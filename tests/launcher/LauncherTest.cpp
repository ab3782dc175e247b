#include "desktop/SingleInstance.h"

#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Generous: the launcher and the stand-in are real processes on a shared build machine.
constexpr int kProcessWaitMs = 10000;

// The process ids of this process's children, zombies included.
QSet<QByteArray> children()
{
    QSet<QByteArray> ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (list.open(QIODevice::ReadOnly)) {
            for (const QByteArray& id : list.readAll().split(' ')) {
                if (!id.trimmed().isEmpty()) {
                    ids.insert(id.trimmed());
                }
            }
        }
    }
    return ids;
}

// Runs the launcher on the private bus with a stand-in for the application that records its arguments in a file.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The launcher starts the application detached: as the subreaper, this process adopts it.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        ASSERT_TRUE(m_bus.isRunning());
        ASSERT_TRUE(m_folder.isValid());
        m_marker = m_folder.filePath(QStringLiteral("started"));
        m_standIn = m_folder.filePath(QStringLiteral("lumidock"));
        QFile script(m_standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(m_marker).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The launcher's exit code; it must end by itself, promptly.
    int runLauncher(const QString& program)
    {
        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        launcher.setProcessEnvironment(environment);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(QStringLiteral(LUMIDOCK_LAUNCHER_PATH), {QStringLiteral("--program"), program});
        EXPECT_TRUE(launcher.waitForFinished(kProcessWaitMs));
        return launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
    }

    PrivateBus m_bus;
    QTemporaryDir m_folder;
    QString m_marker;
    QString m_standIn;
};

TEST_F(LauncherTest, StartsTheApplicationAsALoginItemWhenItDoesNotRun)
{
    const QSet<QByteArray> before = children();
    EXPECT_EQ(runLauncher(m_standIn), 0);
    EXPECT_EQ(children().size(), before.size() + 1) << "the application is not this process's adopted child";
    ASSERT_TRUE(waitUntil([this] { return QFile(m_marker).size() > 0; }));
    QFile marker(m_marker);
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll().trimmed(), QByteArray("--login-item"));
}

TEST_F(LauncherTest, DoesNothingWhenTheApplicationRuns)
{
    SingleInstance running(m_bus.connect(QStringLiteral("running")));
    ASSERT_EQ(running.claim(), SingleInstance::Outcome::OnlyInstance);
    const QSet<QByteArray> before = children();
    EXPECT_EQ(runLauncher(m_standIn), 0);
    // A detached start has begun running the program before it returns, and the program is then this process's
    // child, running or ended.
    EXPECT_EQ(children(), before);
    EXPECT_FALSE(QFile::exists(m_marker));
}

TEST_F(LauncherTest, QuitsWhenTheApplicationIsNotInstalled)
{
    EXPECT_EQ(runLauncher(m_folder.filePath(QStringLiteral("missing"))), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
