#include "foundation/config/BundleVersion.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Generous: real processes on a shared build machine.
constexpr int processWaitMs = 60000;

// Looks at the program's files until the condition holds, the deadline passes or the program ends.
bool waitWhileRunning(const QProcess& program, const std::function<bool()>& condition)
{
    waitUntil([&] { return condition() || program.state() != QProcess::Running; },
              std::chrono::milliseconds(processWaitMs));
    return condition();
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The first line at or after from that contains the text; -1 when none does.
qsizetype lineWith(const QStringList& lines, const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines[i].contains(text)) {
            return i;
        }
    }
    return -1;
}

// The program's folders in a temporary home, and a private bus for it.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_bus.isRunning());
    }

    // The program's folders under the home, offscreen, and both its buses on the private one (which has no
    // logind): the machine's own session and logind stay untouched.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus.address());
        return environment;
    }
    QString logFolder() const { return m_home.filePath(QStringLiteral("state/Lumidock")); }

    QTemporaryDir m_home;
    PrivateBus m_bus;
};

// Starts the built program in its own state and configuration folders, waits until it has logged its start-up line
// (so its signal handling is in place), sends the signal and expects an orderly end: the device manager started at
// launch and stopped, update timer first and browsers after it, before the log file closed. The desktop has no entry
// of the program built here, so each run opens the offer to install one, which holds up neither the launch nor the
// end.
TEST_F(ProgramTest, EndsCleanlyOnTerminationSignals)
{

    const std::vector<std::pair<int, const char*>> terminations = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    bool rotated = false;
    for (const auto& [signalNumber, name] : terminations) {
        SCOPED_TRACE(name);
        // From the second run on, the earlier run's current file still holds a start-up line until this run has
        // rotated it away.
        const QString previous = logFolder() + QStringLiteral("/Lumidock1.log");
        QProcess program;
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(LUMIDOCK_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(processWaitMs));

        const QString current = logFolder() + QStringLiteral("/Lumidock0.log");
        ASSERT_TRUE(waitWhileRunning(program,
                                     [&] {
                                         return (!rotated || QFile::exists(previous)) &&
                                                readAll(current).contains(QStringLiteral("Starting up "));
                                     }))
            << "no start-up line in " << current.toStdString();
        ASSERT_EQ(program.state(), QProcess::Running);

        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
        ASSERT_TRUE(program.waitForFinished(processWaitMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        const QStringList lines = readAll(current).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        // The bundle identifier of the desktop entry, and the version with the build number.
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" default Starting up com.trandel.AccessoryLumidock v") +
                                      BundleVersion::versionString()))
            << lines[0].toStdString();
        // Whether an avahi-daemon answers or not, these come in this order.
        const QStringList order = {
            QStringLiteral(" default Starting up "),
            QStringLiteral("will start device manager"),
            QStringLiteral(" debug applicationWillTerminate(_:)"),
            QStringLiteral("will stop device manager"),
            QStringLiteral(" debug netServiceBrowserDidStopSearch(_:) <BonjourBrowser _hap._tcp.>"),
            QStringLiteral(" debug netServiceBrowserDidStopSearch(_:) <BonjourBrowser _vlb._tcp.>"),
        };
        qsizetype at = -1;
        for (const QString& text : order) {
            const qsizetype next = lineWith(lines, text, at + 1);
            ASSERT_GE(next, 0) << text.toStdString() << " not after line " << at << " of\n"
                               << lines.join(QLatin1Char('\n')).toStdString();
            at = next;
        }
        rotated = true;
    }
    // Each launch rotated: the first run's file moved up by one.
    EXPECT_EQ(readAll(logFolder() + QStringLiteral("/Lumidock1.log")).count(QStringLiteral("Starting up ")), 1);
    EXPECT_FALSE(QFile::exists(logFolder() + QStringLiteral("/Lumidock2.log")));
    EXPECT_EQ(QFile::permissions(m_home.filePath(QStringLiteral("config/Lumidock"))) & 0x0077, 0);
}

// A copy started at login registers itself to open at login (launch at login is on by default) and remembers how it
// was started; a later copy asks it to reopen and quits at once, without touching its log files.
TEST_F(ProgramTest, OneCopyRunsAndALaterOneAsksItToReopenAndQuits)
{
    const QString current = logFolder() + QStringLiteral("/Lumidock0.log");
    const QString entry = m_home.filePath(QStringLiteral("config/autostart/com.trandel.AccessoryLumidock.desktop"));
    // The desktop has an entry of the program: no offer opens a window, so the reopen request finds none visible.
    const QString applications = m_home.filePath(QStringLiteral("data/applications"));
    ASSERT_TRUE(QDir().mkpath(applications));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR") +
                                QStringLiteral("/resources/desktop/com.trandel.AccessoryLumidock.desktop"),
                            applications + QStringLiteral("/com.trandel.AccessoryLumidock.desktop")));

    QProcess first;
    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(LUMIDOCK_PROGRAM), {QStringLiteral("--login-item")});
    ASSERT_TRUE(first.waitForStarted(processWaitMs));
    ASSERT_TRUE(waitWhileRunning(first, [&] {
        return readAll(current).contains(QStringLiteral("completeLaunch(launchedAsLoginItem:) YES")) &&
               readAll(entry).contains(QStringLiteral("--login-item"));
    })) << readAll(current).toStdString();
    EXPECT_TRUE(
        readAll(entry).contains(QStringLiteral("Exec=\"%1\" \"--login-item\"").arg(QStringLiteral(LUMIDOCK_PROGRAM))))
        << readAll(entry).toStdString();

    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(LUMIDOCK_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(processWaitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(waitWhileRunning(first, [&] {
        return readAll(current).contains(QStringLiteral("applicationShouldHandleReopen(_:hasVisibleWindows:) NO"));
    })) << readAll(current).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    // The running copy's file stays where it is and holds its own run alone.
    EXPECT_FALSE(QFile::exists(logFolder() + QStringLiteral("/Lumidock1.log")));
    EXPECT_EQ(readAll(current).count(QStringLiteral("Starting up ")), 1);
    EXPECT_FALSE(readAll(current).contains(QStringLiteral("Another instance")));

    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
    ASSERT_TRUE(first.waitForFinished(processWaitMs));
    EXPECT_EQ(first.exitCode(), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
