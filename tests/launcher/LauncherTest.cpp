#include "foundation/desktop/SingleInstance.h"

#include "tests/support/dbus/PrivateBus.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Generous: the launcher and the stand-in are real processes on a shared build machine.
constexpr int kProcessWaitMs = 10000;

// Runs the launcher on the private bus with a stand-in for the application that records its arguments in a file.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    EXPECT_EQ(runLauncher(m_standIn), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile(m_marker).size() > 0; }, kProcessWaitMs));
    QFile marker(m_marker);
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll().trimmed(), QByteArray("--login-item"));
}

TEST_F(LauncherTest, DoesNothingWhenTheApplicationRuns)
{
    SingleInstance running(m_bus.connect(QStringLiteral("running")));
    ASSERT_EQ(running.claim(), SingleInstance::Outcome::OnlyInstance);
    EXPECT_EQ(runLauncher(m_standIn), 0);
    // A stand-in started by mistake writes its file within milliseconds; give it ample time to show up.
    QTest::qWait(500);
    EXPECT_FALSE(QFile::exists(m_marker));
}

TEST_F(LauncherTest, QuitsWhenTheApplicationIsNotInstalled)
{
    EXPECT_EQ(runLauncher(m_folder.filePath(QStringLiteral("missing"))), 0);
}

} // namespace
