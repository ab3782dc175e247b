#include "foundation/logging/Logger.h"
#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Points the logger at a fresh state folder under the application name "Lumidock Beta" (so the folder and the
// files lose the blank), and puts the environment and the name back afterwards.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_state.isValid());
        m_savedName = QCoreApplication::applicationName();
        m_savedStateHome = qgetenv("XDG_STATE_HOME");
        m_savedHome = qgetenv("HOME");
        QCoreApplication::setApplicationName(QStringLiteral("Lumidock Beta"));
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        settle();
    }

    void TearDown() override
    {
        settle();
        QCoreApplication::setApplicationName(m_savedName);
        qputenv("XDG_STATE_HOME", m_savedStateHome);
        qputenv("HOME", m_savedHome);
    }

    // Lets the writer finish and forget the file of the previous step.
    static void settle()
    {
        close_log_file();
        ASSERT_TRUE(Logger::flush());
    }

    // A line no earlier step logged: the same line again within a minute is only counted.
    static QString fresh(const QString& text)
    {
        static int next = 0;
        return QStringLiteral("%1 #%2").arg(text).arg(++next);
    }

    QString folder() const { return m_state.filePath(QStringLiteral("LumidockBeta")); }
    QString file(int index) const { return folder() + QStringLiteral("/LumidockBeta%1.log").arg(index); }

    QStringList fileLines(int index) const
    {
        QFile f(file(index));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.isEmpty() || text.endsWith(QLatin1Char('\n')));
        text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // The messages of the current file, without date and level.
    QStringList messages() const
    {
        QStringList result;
        for (const QString& line : fileLines(0)) {
            result.append(line.section(QLatin1Char(' '), 4));
        }
        return result;
    }

    void writeFile(int index, const QByteArray& content) const
    {
        QDir().mkpath(folder());
        QFile f(file(index));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir m_state;

private:
    QString m_savedName;
    QByteArray m_savedStateHome;
    QByteArray m_savedHome;
};

struct RotationCase {
    const char* name;
    std::vector<int> present;
    bool oldestUndeletable;
    // For every file after rotation: which file it was before (-1: absent).
    std::vector<int> origin;
    int deleteFailures;
    int renameFailures;
};

class LogRotationTest : public LoggerTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(LogRotationTest, ShiftsTheFilesByOne)
{
    const RotationCase& c = GetParam();
    for (int index : c.present) {
        if (index == 9 && c.oldestUndeletable) {
            // A folder with content cannot be removed as a file, not even by root.
            ASSERT_TRUE(QDir().mkpath(file(9)));
            QFile inner(file(9) + QStringLiteral("/keep"));
            ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
            continue;
        }
        writeFile(index, QByteArray::number(index) + '\n');
    }
    LogCapture capture;

    rotate_logs();

    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        const int origin = c.origin[static_cast<size_t>(index)];
        if (origin < 0) {
            EXPECT_FALSE(QFileInfo::exists(file(index)));
        } else if (origin == 9 && c.oldestUndeletable) {
            EXPECT_TRUE(QFileInfo(file(index)).isDir());
        } else {
            EXPECT_EQ(fileLines(index), QStringList{QString::number(origin)});
        }
    }
    EXPECT_EQ(capture.count(QStringLiteral("could not delete old log file at %1: ").arg(file(9))), c.deleteFailures);
    EXPECT_EQ(capture.count(QStringLiteral("could not rename old log file at ")), c.renameFailures);
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_EQ(line.category, LogCategory::General);
    }

    // The first line goes to BASE0.log: a new one, or the old one when nothing could move.
    const QString first = fresh(QStringLiteral("first line"));
    public_os_log(LogCategory::General, LogLevel::Info, first);
    ASSERT_TRUE(Logger::flush());
    const QStringList lines = fileLines(0);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" info ") + first));
    const QStringList expectedBefore = c.origin[0] == 0 ? QStringList{QStringLiteral("0")} : QStringList();
    EXPECT_EQ(lines.mid(0, lines.size() - 1), expectedBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogRotationTest,
    ::testing::Values(
        RotationCase{"NoFiles", {}, false, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0, 0},
        RotationCase{"GapStays", {0, 2}, false, {-1, 0, -1, 2, -1, -1, -1, -1, -1, -1}, 0, 0},
        RotationCase{"AllTen", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 0},
        RotationCase{"OldestUndeletable", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 9}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

TEST_F(LoggerTest, WritesDateLevelWordAndMessage)
{
    const std::vector<std::pair<LogLevel, QString>> levels = {{LogLevel::Error, QStringLiteral("error")},
                                                              {LogLevel::Info, QStringLiteral("info")},
                                                              {LogLevel::Debug, QStringLiteral("debug")},
                                                              {LogLevel::Fault, QStringLiteral("fault")},
                                                              {LogLevel::Default, QStringLiteral("default")}};
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (const auto& [level, word] : levels) {
        public_os_log(LogCategory::Network, level, QStringLiteral("message at %1 ünïcode").arg(word));
    }
    public_os_file_log(LogCategory::Network, LogLevel::Debug, "/src/devices/DevicePinger.cpp", 227, "validateTimeouts",
                       QStringLiteral("ping timeout %1 not in range 0.1 - 60.0, resetting to 1.0").arg(0.0));
    public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("two\nlines"));
    ASSERT_TRUE(Logger::flush());
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    const QStringList lines = fileLines(0);
    ASSERT_EQ(lines.size(), 7);
    const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) \+0000 (error|info|debug|fault|default) (.*)$)"));
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        const QRegularExpressionMatch match = form.match(lines[static_cast<qsizetype>(i)]);
        ASSERT_TRUE(match.hasMatch()) << lines[static_cast<qsizetype>(i)].toStdString();
        QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        stamp.setTimeZone(QTimeZone::utc());
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        EXPECT_EQ(match.captured(2), levels[i].second);
        EXPECT_EQ(match.captured(3), QStringLiteral("message at %1 ünïcode").arg(levels[i].second));
    }
    EXPECT_TRUE(lines[5].endsWith(
        QStringLiteral(" debug DevicePinger.cpp:227 validateTimeouts - ping timeout 0 not in range 0.1 - 60.0, "
                       "resetting to 1.0")));
    // A line feed in a message is written as an escape: nothing in a message can start a line of its own.
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral(" info two\\nlines")));
}

TEST_F(LoggerTest, LinesFromSeveralThreadsStayWholeAndInCallOrder)
{
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 400;
    std::mutex order;
    int next = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < linesPerThread; ++n) {
                // Half of the lines are logged under a lock with a global number, the other half freely, so both the
                // global order and the order of each thread can be checked.
                if (n % 2 == 0) {
                    const std::lock_guard lock(order);
                    public_os_log(LogCategory::Usb, LogLevel::Info,
                                  QStringLiteral("ordered %1 %2").arg(next++).arg(QString(300, QLatin1Char('x'))));
                } else {
                    public_os_log(LogCategory::Usb, LogLevel::Info, QStringLiteral("thread %1 line %2").arg(t).arg(n));
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(Logger::flush());

    const QStringList all = messages();
    ASSERT_EQ(all.size(), threadCount * linesPerThread);
    int expectedOrdered = 0;
    std::vector<int> lastOfThread(threadCount, -1);
    const QString filler(300, QLatin1Char('x'));
    for (const QString& message : all) {
        const QStringList words = message.split(QLatin1Char(' '));
        if (words[0] == QStringLiteral("ordered")) {
            ASSERT_EQ(words.size(), 3) << message.toStdString();
            EXPECT_EQ(words[1].toInt(), expectedOrdered++);
            EXPECT_EQ(words[2], filler);
        } else {
            ASSERT_EQ(words.size(), 4) << message.toStdString();
            const int thread = words[1].toInt();
            const int line = words[3].toInt();
            EXPECT_GT(line, lastOfThread[static_cast<size_t>(thread)]);
            lastOfThread[static_cast<size_t>(thread)] = line;
        }
    }
    EXPECT_EQ(expectedOrdered, threadCount * linesPerThread / 2);
}

TEST_F(LoggerTest, LineAfterCloseReopensTheCurrentFile)
{
    public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("before close"));
    close_log_file();
    public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("after close"));
    ASSERT_TRUE(Logger::flush());
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("before close"), QStringLiteral("after close")}));

    // Once closed, the old file is no longer held: a file moved away gets no more lines.
    close_log_file();
    ASSERT_TRUE(Logger::flush());
    ASSERT_TRUE(QFile::rename(file(0), file(5)));
    public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("reopened"));
    ASSERT_TRUE(Logger::flush());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("reopened")});
    EXPECT_EQ(fileLines(5).size(), 2);
}

// While the file is held, another process's current file stays untouched: the held lines follow the rotation into
// the fresh file, or are dropped when the file is closed before any rotation (a copy that quits at once).
TEST_F(LoggerTest, HeldLinesFollowTheRotationOrAreDroppedAtClose)
{
    public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("earlier run"));
    settle();
    // Each round logs lines of its own: the same line again within a minute would only be counted.
    const auto heldThen = [this](const QString& round, const std::function<void()>& end) {
        const QStringList before = messages();
        hold_log_file();
        public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("held ") + round);
        ASSERT_TRUE(Logger::flush());
        EXPECT_EQ(messages(), before);
        end();
        public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("after ") + round);
        settle();
    };

    heldThen(QStringLiteral("closed"), [] { close_log_file(); });
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("earlier run"), QStringLiteral("after closed")}));

    heldThen(QStringLiteral("rotated"), [] { rotate_logs(); });
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("held rotated"), QStringLiteral("after rotated")}));
    EXPECT_EQ(fileLines(1).size(), 2);
}

// A forked child has no writer thread and may inherit locks held by the parent's threads: its lines go straight to
// standard error, so the last words of a dying child are kept, and the parent goes on logging after the fork.
TEST_F(LoggerTest, ForkedChildWritesItsLinesToStandardError)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("parent before"));
    EXPECT_DEATH(
        {
            public_os_log(LogCategory::Usb, LogLevel::Fault, QStringLiteral("last words"));
            std::abort();
        },
        "\\[usb\\] fault: last words");
    public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("parent after"));
    ASSERT_TRUE(Logger::flush());
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("parent before"), QStringLiteral("parent after")}));
}

// A light that keeps sending the same broken reply, or one huge one, costs the file one bounded line a minute.
TEST_F(LoggerTest, RepeatedAndHugeLinesStayBounded)
{
    LogCapture capture;
    const QString repeated = fresh(QStringLiteral("the same broken reply"));
    for (int n = 0; n < 1000; ++n) {
        public_os_log(LogCategory::Network, LogLevel::Error, repeated);
    }
    public_os_log(LogCategory::Network, LogLevel::Error, QString(1024 * 1024, QLatin1Char('{')));
    ASSERT_TRUE(Logger::flush());

    const QStringList all = messages();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], repeated);
    EXPECT_TRUE(all[1].startsWith(QString(64, QLatin1Char('{'))));
    EXPECT_LT(all[1].size(), 5000);
    // Observers, such as the crash reporter's trail, still hear every call.
    EXPECT_EQ(capture.count(repeated), 1000);
}

// Files are rotated by size as well, so a flood of distinct lines never grows one file without end.
// Sends standard error to /dev/null while it lives. Without a journal every line is also written to standard error,
// and nine megabytes through CTest's pipe took a minute on a loaded machine (CTest keeps only the first 300 KB).
class StandardErrorDiscarded {
public:
    StandardErrorDiscarded() : m_saved(::dup(STDERR_FILENO))
    {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~StandardErrorDiscarded()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StandardErrorDiscarded(const StandardErrorDiscarded&) = delete;
    StandardErrorDiscarded& operator=(const StandardErrorDiscarded&) = delete;

private:
    int m_saved;
};

TEST_F(LoggerTest, ACurrentFilePastItsSizeIsRotated)
{
    const StandardErrorDiscarded quiet;
    const QString filler(4000, QLatin1Char('x'));
    const int lineCount = static_cast<int>(9 * 1024 * 1024 / filler.size());
    for (int n = 0; n < lineCount; ++n) {
        public_os_log(LogCategory::General, LogLevel::Info, QStringLiteral("%1 %2").arg(n).arg(filler));
    }
    // Nine megabytes reach the disk in well under a second on an idle machine; a loaded one may take many times that.
    ASSERT_TRUE(Logger::flush(std::chrono::seconds(60)));
    EXPECT_LE(QFileInfo(file(1)).size(), 8 * 1024 * 1024 + 8192);
    EXPECT_GT(QFileInfo(file(1)).size(), 7 * 1024 * 1024);
    EXPECT_LT(QFileInfo(file(0)).size(), 2 * 1024 * 1024);
    // Every line is in one of the two files (beside the count of a line an earlier test repeated, perhaps).
    EXPECT_EQ((fileLines(1) + fileLines(0)).filter(filler).size(), lineCount);
}

struct FailureCase {
    const char* name;
    bool stateHomeIsAFile;
    QString expected;
};

class LogFolderFailureTest : public LoggerTest, public ::testing::WithParamInterface<FailureCase> {};

// The logger's own failures reach the journal (and observers) only, once for every line that tries again, and never
// stop the caller.
TEST_P(LogFolderFailureTest, EveryLineTriesAgainAndSaysWhy)
{
    const FailureCase& c = GetParam();
    if (c.stateHomeIsAFile) {
        const QString blocker = m_state.filePath(QStringLiteral("not-a-folder"));
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        qputenv("XDG_STATE_HOME", blocker.toUtf8());
    } else {
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("HOME");
    }
    LogCapture capture;
    public_os_log(LogCategory::Network, LogLevel::Info, fresh(QStringLiteral("one")));
    public_os_log(LogCategory::Network, LogLevel::Info, fresh(QStringLiteral("two")));
    ASSERT_TRUE(Logger::flush());

    int failures = 0;
    for (const auto& line : capture.lines()) {
        if (line.message.startsWith(c.expected)) {
            ++failures;
            EXPECT_EQ(line.level, LogLevel::Error);
            EXPECT_EQ(line.category, LogCategory::General);
        }
    }
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(QDir(m_state.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFolderFailureTest,
    ::testing::Values(FailureCase{"FolderCannotBeCreated", true,
                                  QStringLiteral("could not create log folder in library dir: ")},
                      FailureCase{"NoBaseFolder", false, QStringLiteral("could not get base dir for logging")}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
