#include "foundation/json/JsonCoding.h"
#include "telemetry/crash/CrashHandler.h"
#include "telemetry/crash/CrashRecord.h"
#include "telemetry/crash/PendingCrashReports.h"
#include "telemetry/crash/SentryClient.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

QStringList records(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("crash-*")}, QDir::Files);
}

class CrashReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(client.start({endpoint.dsn(), QStringLiteral("testing"), false, 1.0F}));
    }

    // Runs the crashing program; true when it ended by the crash rather than by returning.
    bool crashChild(const char* how)
    {
        QProcess child;
        QElapsedTimer running;
        running.start();
        child.start(QStringLiteral(LUMIDOCK_CRASHCHILD), {recordsFolder, QString::fromLatin1(how)});
        if (!child.waitForFinished(30000)) {
            return false;
        }
        // Once the record is whole nothing holds the end: a faulting thread waits for another's record only while
        // that is being written, never for one that no thread writes (which would take the whole wait).
        EXPECT_LT(std::chrono::milliseconds(running.elapsed()), CrashHandler::otherWriterWait);
        // A sanitizer that owns the signal after us ends the program with its own exit code instead.
        return child.exitStatus() == QProcess::CrashExit || child.exitCode() > 3;
    }

    QTemporaryDir folder;
    const QString recordsFolder = folder.filePath(QStringLiteral("state/Lumidock/crashes"));
    FakeSentryEndpoint endpoint;
    ManualClock clock;
    SentryClient client{clock, QStringLiteral("lumidock@1.0.0")};
};

// The address of a stack frame or module start as the event writes it.
quint64 crashReportAddress(const Json& text)
{
    return QByteArray::fromStdString(text.get<std::string>()).mid(2).toULongLong(nullptr, 16);
}

// The debug image of the module with that file name, or null.
const Json* crashReportImage(const Json& event, const std::string& fileName)
{
    for (const Json& image : event["debug_meta"]["images"]) {
        if (image["code_file"] == fileName) {
            return &image;
        }
    }
    return nullptr;
}

TEST_F(CrashReportTest, TheNextStartPostsOneFatalEventWithFramesAndModulesThenTheRecordIsGone)
{
    const struct {
        const char* how;
        int signal;
        // The module that holds a frame of the crash: the program, or the library it loaded after the handler.
        std::string faultingModule;
    } crashes[] = {
        {"segv", SIGSEGV, "lumidock-crashchild"},
        {"abort", SIGABRT, "lumidock-crashchild"},
        {"thread", SIGSEGV, "lumidock-crashchild"},
        {"overflow", SIGSEGV, "lumidock-crashchild"},
        {"together", SIGSEGV, "lumidock-crashchild"},
        {"plugin", SIGSEGV, "liblumidock-crashchild-plugin.so"},
        // The handler from before takes the fault back and aborts: the record is the fault's, written once.
        {"sanitized", SIGSEGV, "lumidock-crashchild"},
    };
    for (const auto& crash : crashes) {
        SCOPED_TRACE(crash.how);
        ASSERT_TRUE(crashChild(crash.how));
        ASSERT_EQ(records(recordsFolder).size(), 1);
        EXPECT_EQ(QFileInfo(recordsFolder).permissions() & 0x0077, 0);

        const qsizetype before = endpoint.requests().size();
        client.addBreadcrumb({QStringLiteral("this run"), QStringLiteral("ui"), ErrorLevel::info, {}, {}});
        EXPECT_EQ(PendingCrashReports::send(recordsFolder, client), 1);
        ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == before + 1; }, 10s));
        ASSERT_TRUE(waitUntil([&] { return records(recordsFolder).isEmpty(); }, 10s));

        const Json event = JsonCoding::parse(endpoint.eventPayloads().last()).value_or(Json());
        EXPECT_EQ(event["level"], "fatal");
        EXPECT_FALSE(event.contains("breadcrumbs"));
        // The crashed run's release and user, not this one's.
        EXPECT_EQ(event["release"], "crashchild@2.0");
        EXPECT_EQ(event["user"]["id"], "crash-user");
        const Json& exception = event["exception"]["values"][0];
        EXPECT_EQ(exception["mechanism"]["type"], "signalhandler");
        EXPECT_EQ(exception["mechanism"]["handled"], false);
        EXPECT_EQ(exception["mechanism"]["meta"]["signal"]["number"], crash.signal);
        const Json& frames = exception["stacktrace"]["frames"];
        ASSERT_FALSE(frames.empty());

        // Modules go by their file names with their build ids: a folder could name the user.
        for (const Json& image : event["debug_meta"]["images"]) {
            EXPECT_FALSE(QString::fromStdString(image["code_file"]).contains(QLatin1Char('/'))) << image.dump();
        }
        const Json* module = crashReportImage(event, crash.faultingModule);
        ASSERT_NE(module, nullptr);
        EXPECT_FALSE((*module)["code_id"].get<std::string>().empty());
        const quint64 start = crashReportAddress((*module)["image_addr"]);
        const quint64 size = (*module)["image_size"];
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const Json& frame) {
            const quint64 address = crashReportAddress(frame["instruction_addr"]);
            return address >= start && address < start + size;
        }));
    }
}

TEST_F(CrashReportTest, OnlyTheNewestRecordsWaitAndAStopLeavesTheRecordForTheNextStart)
{
    // Eleven records of earlier runs, the oldest first; the handler's names carry the process id.
    QDir().mkpath(recordsFolder);
    for (int run = 1; run <= 11; ++run) {
        QFile record(QDir(recordsFolder).filePath(QStringLiteral("crash-%1.crash").arg(run)));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(QStringLiteral("lumidock-crash 1\nsignal 11\nrelease lumidock@0.%1\nend\n").arg(run).toUtf8());
        ASSERT_TRUE(record.flush());
        ASSERT_TRUE(
            record.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + run), QFileDevice::FileModificationTime));
    }
    LogCapture log;
    endpoint.setHoldReplies(true);
    {
        SentryClient stopping{clock, QStringLiteral("lumidock@1.0.0")};
        ASSERT_TRUE(stopping.start({endpoint.dsn(), QStringLiteral("testing"), false, 1.0F}));
        EXPECT_EQ(PendingCrashReports::send(recordsFolder, stopping), 10);
        EXPECT_EQ(log.count(QStringLiteral("crash record crash-1.crash dropped: only the newest 10 are kept")), 1);
        ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));
        // The program ends while the service holds the first record.
    }
    QStringList left = records(recordsFolder);
    left.sort();
    EXPECT_EQ(left.size(), 10);
    EXPECT_FALSE(left.contains(QStringLiteral("crash-1.crash")));
    const Json event = JsonCoding::parse(endpoint.eventPayloads().first()).value_or(Json());
    EXPECT_EQ(event["release"], "lumidock@0.2");
}

TEST_F(CrashReportTest, ARecordTheServiceDidNotTakeStaysForTheNextStart)
{
    ASSERT_TRUE(crashChild("segv"));
    endpoint.queueReply({500, {}});
    EXPECT_EQ(PendingCrashReports::send(recordsFolder, client), 1);
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return client.flush(0ms); }, 10s));
    EXPECT_EQ(records(recordsFolder).size(), 1);
}

TEST(CrashRecordTest, RefusesRecordsItCannotTrust)
{
    const struct {
        const char* name;
        QByteArray record;
    } cases[] = {
        {"no version", "signal 11\nend\n"},
        {"unfinished", "lumidock-crash 1\nsignal 11\nframe 0x10\n"},
        {"no signal", "lumidock-crash 1\nframe 0x10\nend\n"},
        {"signal out of range", "lumidock-crash 1\nsignal 99\nend\n"},
        {"frame not a number", "lumidock-crash 1\nsignal 11\nframe 0xzz\nend\n"},
        {"module without path", "lumidock-crash 1\nsignal 11\nmodule 0x1 0x2 ab\nend\n"},
        {"build id not hexadecimal", "lumidock-crash 1\nsignal 11\nmodule 0x1 0x2 x/y /bin/a\nend\n"},
        {"unknown line", "lumidock-crash 1\nsignal 11\nrm -rf /\nend\n"},
        {"user not UTF-8", "lumidock-crash 1\nsignal 11\nuser \xff\xfe\nend\n"},
        {"release with a control character", "lumidock-crash 1\nsignal 11\nrelease 1.0\x1b[2J\nend\n"},
        {"too large", "lumidock-crash 1\nsignal 11\n" + QByteArray(CrashRecord::maximumRecordBytes, '\n') + "end\n"},
    };
    for (const auto& entry : cases) {
        QString error;
        EXPECT_EQ(CrashRecord::toEvent(entry.record, &error), std::nullopt) << entry.name;
        EXPECT_FALSE(error.isEmpty()) << entry.name;
    }
}

TEST(CrashRecordTest, AModuleGoesByItsFileNameWhichMayHoldBlanks)
{
    QString error;
    const std::optional<SentryEvent> event =
        CrashRecord::toEvent("lumidock-crash 1\nsignal 7\naddress 0x20\nframe 0x1010\nmodule 0x1000 0x100 ab12 "
                             "/home/erika/my lib/my a.so\nend\n",
                             &error);
    ASSERT_TRUE(event) << error.toStdString();
    EXPECT_EQ(event->exception->type, QStringLiteral("SIGBUS"));
    EXPECT_EQ(event->exception->frames, QList<quint64>{0x1010});
    ASSERT_EQ(event->debugImages.size(), 1);
    EXPECT_EQ(event->debugImages.first(),
              (SentryDebugImage{QStringLiteral("my a.so"), 0x1000, 0x100, QStringLiteral("ab12")}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
