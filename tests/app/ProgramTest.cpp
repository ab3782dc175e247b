#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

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

// Starts the built program in its own state and configuration folders, waits until it has logged its start-up line
// (so its signal handling is in place), sends the signal and expects an orderly end: the device manager started at
// launch and stopped, update timer first and browsers after it, before the log file closed.
TEST(ProgramTest, EndsCleanlyOnTerminationSignals)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString logFolder = home.filePath(QStringLiteral("state/Lumidock"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const std::vector<std::pair<int, const char*>> terminations = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    bool rotated = false;
    for (const auto& [signalNumber, name] : terminations) {
        SCOPED_TRACE(name);
        // From the second run on, the earlier run's current file still holds a start-up line until this run has
        // rotated it away.
        const QString previous = logFolder + QStringLiteral("/Lumidock1.log");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(LUMIDOCK_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));

        const QString current = logFolder + QStringLiteral("/Lumidock0.log");
        const QDeadlineTimer deadline(60000);
        while (!((!rotated || QFile::exists(previous)) && readAll(current).contains(QStringLiteral("Starting up "))) &&
               !deadline.hasExpired() && program.state() == QProcess::Running) {
            QThread::msleep(20);
        }
        ASSERT_EQ(program.state(), QProcess::Running);
        ASSERT_FALSE(deadline.hasExpired()) << "no start-up line in " << current.toStdString();

        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        const QStringList lines = readAll(current).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" default Starting up com.trandel.Lumidock v0.1.0")))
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
    EXPECT_EQ(readAll(logFolder + QStringLiteral("/Lumidock1.log")).count(QStringLiteral("Starting up ")), 1);
    EXPECT_FALSE(QFile::exists(logFolder + QStringLiteral("/Lumidock2.log")));
    EXPECT_EQ(QFile::permissions(home.filePath(QStringLiteral("config/Lumidock"))) & 0x0077, 0);
}

} // namespace
