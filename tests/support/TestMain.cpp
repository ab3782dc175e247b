#include "foundation/logging/Logger.h"
#include "platform/PathObserver.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace {

// CTest exits a test with this code to report it skipped (SKIP_RETURN_CODE of every test entry).
constexpr int skippedExitCode = 77;

QString fileNameSafe(const QString& text)
{
    QString safe;
    for (const QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'-' || c == u'_';
        safe += plain ? c : u'_';
    }
    return safe;
}

// CTest runs every suite as a process of its own, several at once: each gets XDG folders of its own inside the build
// tree, named after the program and the cases it runs, so that no test writes logs, settings or data into the user's
// home or into the files of a suite running beside it. The cache folder alone is shared by all: only libraries keep
// caches there (fontconfig's takes a while to build, and its first build leaks inside the library).
void useFoldersOfItsOwn(const char* program)
{
    const QString filter = QString::fromStdString(GTEST_FLAG_GET(filter));
    const QString home = QStringLiteral(LUMIDOCK_TEST_HOME "/") +
                         QFileInfo(QString::fromLocal8Bit(program)).fileName() + u'/' +
                         (filter == u'*' ? QStringLiteral("all") : fileNameSafe(filter));
    const QDir folder(home);
    qputenv("XDG_STATE_HOME", folder.filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", LUMIDOCK_TEST_HOME "/cache");
}

// The log's lines reach the output through the logger's writer thread, so a case's last lines could follow the
// summary that names the failed cases, or be cut from the end of a long output that CTest keeps: they are written out
// before it. (GoogleTest tells a listener added after its printer of the end before the printer.)
class LogBeforeSummary final : public testing::EmptyTestEventListener {
    void OnTestIterationEnd(const testing::UnitTest&, int) override { Logger::flush(); }
};

} // namespace

// Every test runs inside a Qt application object so that timers, queued calls and widgets work, on the offscreen
// platform so that widget tests need no display (also when the build lists the cases).
int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    useFoldersOfItsOwn(argv[0]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!qEnvironmentVariableIsSet("LUMIDOCK_TEST_SOURCE_DIR")) {
        qputenv("LUMIDOCK_TEST_SOURCE_DIR", LUMIDOCK_TEST_SOURCE_DIR);
    }
    QApplication application(argc, argv);
    // An observed path that names a property its object lacks would never fire: the case that observes it fails.
    PathObserver::setFaultHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    testing::UnitTest::GetInstance()->listeners().Append(new LogBeforeSummary);
    const int status = RUN_ALL_TESTS();
    // A run in which every case skipped (a peer or a privilege it needs is missing) tested nothing: it must not be
    // counted as passed.
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (status == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count()) {
        return skippedExitCode;
    }
    return status;
}
