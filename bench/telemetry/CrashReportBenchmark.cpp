// What crash reporting costs where it matters: capturing an error up to its place in the client's queue (on the
// caller's thread), and the crash handler's time from the signal to the record on disk.

#include "platform/SystemClock.h"
#include "telemetry/crash/SentryClient.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "telemetry/crash/SentryTracker.h"
#include "telemetry/crash/SentryTransport.h"
#include "tests/support/telemetry/TestIdentityProvider.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace {

// A loopback port nobody listens on: deliveries fail at once and never leave the machine.
const SentryConfiguration configuration{QStringLiteral("http://0123456789abcdef@127.0.0.1:9/1"),
                                        QStringLiteral("benchmark"), false, 1.0F};

// From track() to the event in the queue: deduplication, the transport, the scope (a full breadcrumb list, as in a
// long run) and the queue. The queue is emptied, untimed, before it fills.
void ErrorCaptureToQueueing(benchmark::State& state)
{
    SystemClock clock;
    SentryClient client(clock, QStringLiteral("lumidock@bench"));
    client.start(configuration);
    for (int index = 0; index < SentryClient::maximumBreadcrumbs; ++index) {
        client.addBreadcrumb({QStringLiteral("HttpConnection.cpp:212 send - will send request GET /velbrin/lights"),
                              QStringLiteral("network"),
                              ErrorLevel::info,
                              std::chrono::system_clock::now(),
                              {}});
    }
    SentryTracker tracker([&client] { return std::make_unique<SentryTransport>(client); });
    tracker.start(configuration, std::make_shared<TestIdentityProvider>());
    qint64 code = 0;
    for (auto _ : state) {
        tracker.track({QStringLiteral("TransportError"), QStringLiteral("the light did not answer"),
                       QStringLiteral("TransportError"), ++code});
        if (code % qint64(SentryClient::maximumQueuedEvents / 2) == 0) {
            state.PauseTiming();
            client.close();
            client.start(configuration);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(ErrorCaptureToQueueing)->Iterations(20000);

// A child process with the handler installed faults; the time runs from just before the fault (the child prints it)
// to the moment the finished record appears under its name (inotify wakes this process then), so it bounds the
// handler's own time from above. File times are too coarse for it.
void CrashHandlerSignalToRecord(benchmark::State& state)
{
    QTemporaryDir folder;
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_MOVED_TO) < 0) {
        state.SkipWithError("no inotify");
        return;
    }
    for (auto _ : state) {
        QProcess child;
        child.start(QStringLiteral(LUMIDOCK_CRASHCHILD), {folder.path(), QStringLiteral("timed")});
        std::array<char, 4096> events{};
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1 || ::read(watch, events.data(), events.size()) <= 0) {
            state.SkipWithError("no crash record");
            return;
        }
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 recordedAt = qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
        child.waitForFinished(30000);
        const qint64 faultedAt = child.readAllStandardOutput().trimmed().toLongLong();
        state.SetIterationTime(double(recordedAt - faultedAt) / 1e9);
        for (const QString& record : QDir(folder.path()).entryList({QStringLiteral("crash-*")}, QDir::Files)) {
            QFile::remove(folder.filePath(record));
        }
    }
    ::close(watch);
}
BENCHMARK(CrashHandlerSignalToRecord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
