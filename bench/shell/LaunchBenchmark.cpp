// Program start to status item shown (target: at most 200 ms). Each round starts this executable as the program: a
// child process that runs the program's main() and its launch (AppDelegate, the real stores and services) in a home
// of its own, with private D-Bus daemons for its session and system buses and no deployment values, so nothing but
// loopback is reached. The machine has no tray, so the status item is the one stand-in: showing it reports the time
// on standard output. The measured time runs from just before the benchmark starts the process (fork and exec, the
// loading of the libraries and main() included) to that report; the counter "fromMainMs" runs from the start of
// main() instead. The program is then ended with SIGTERM, as a session ends it.
//
// One unmeasured launch goes first: it makes the program's folders (the later launches find them, as every launch
// but the first does) and brings the libraries into memory. The desktop entry is in place, so the offer to install
// one does not open.

#include "app/MoveToApplicationsOffer.h"
#include "app/ProgramRun.h"
#include "app/StatusItem.h"
#include "desktop/SingleInstance.h"
#include "foundation/config/Configuration.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Set in the environment of the child that runs as the program.
constexpr char programVariable[] = "LUMIDOCK_BENCH_RUN_AS_PROGRAM";
const QString shownReport = QStringLiteral("status item shown");
constexpr auto reportLimit = 30s;
constexpr auto endLimit = 10s;

qint64 monotonicNanoseconds()
{
    // CLOCK_MONOTONIC: one clock for the benchmark and the program it starts.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The tray's stand-in. Showing it writes "status item shown <main> <now>" (monotonic nanoseconds) and flushes.
class ReportingStatusItem final : public StatusItem {
public:
    explicit ReportingStatusItem(qint64 mainEntered) : m_mainEntered(mainEntered) {}

    QRect geometry() const override { return QRect(900, 0, 22, 22); }
    void setContextMenu(QMenu*) override {}
    void show() override
    {
        const QByteArray line =
            QStringLiteral("%1 %2 %3\n").arg(shownReport).arg(m_mainEntered).arg(monotonicNanoseconds()).toUtf8();
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
    }
    void hide() override {}
    void setUpdateBadge(bool) override {}

private:
    const qint64 m_mainEntered;
};

// The program's main() (src/app/main.cpp), with the stand-in in place of the tray.
int runAsProgram(int argc, char** argv, qint64 mainEntered)
{
    QApplication::setApplicationVersion(QStringLiteral(LUMIDOCK_VERSION));
    return runProgram(argc, argv, [mainEntered] { return std::make_unique<ReportingStatusItem>(mainEntered); });
}

struct Launch {
    std::chrono::nanoseconds fromStart;
    std::chrono::nanoseconds fromMain;
};

// The child's report: the start of its main() and the moment the status item was shown.
std::optional<std::pair<qint64, qint64>> reportIn(const QString& output)
{
    static const QRegularExpression pattern(shownReport + QStringLiteral(" (\\d+) (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(output);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return std::pair(match.captured(1).toLongLong(), match.captured(2).toLongLong());
}

// Starts the program, waits for the status item and ends the program; nothing, with the reason, when it showed no
// status item or did not end cleanly.
std::optional<Launch> launch(LumidockProcess& program, QString& error)
{
    const qint64 started = monotonicNanoseconds();
    if (!program.start()) {
        error = program.errorString();
        return std::nullopt;
    }
    std::optional<std::pair<qint64, qint64>> report;
    waitUntil(
        [&] {
            report = reportIn(program.output());
            return report || !program.isRunning();
        },
        reportLimit);
    const std::optional<int> exitCode = program.terminate(endLimit);
    if (!report) {
        error = QStringLiteral("no status item was shown; the program wrote:\n") + program.output().right(2000);
        return std::nullopt;
    }
    if (exitCode != 0) {
        error = QStringLiteral("the program did not end cleanly: ") + program.errorString();
        return std::nullopt;
    }
    const auto& [mainEntered, shown] = *report;
    return Launch{std::chrono::nanoseconds(shown - started), std::chrono::nanoseconds(shown - mainEntered)};
}

// Writes the program's desktop entry where the program looks for it in its home.
bool installDesktopEntry(const QString& home)
{
    const QString folder = home + QStringLiteral("/data/applications");
    QFile entry(folder + QLatin1Char('/') + SingleInstance::applicationIdentifier() + QStringLiteral(".desktop"));
    return QDir().mkpath(folder) && entry.open(QIODevice::WriteOnly) &&
           entry.write(MoveToApplicationsOffer::shippedEntry().toUtf8()) >= 0;
}

double milliseconds(std::chrono::nanoseconds time)
{
    return std::chrono::duration<double, std::milli>(time).count();
}

void LaunchToStatusItemShown(benchmark::State& state)
{
    PrivateBus bus;
    if (!bus.isRunning()) {
        state.SkipWithError("no private dbus-daemon");
        return;
    }
    LumidockProcess program(QCoreApplication::applicationFilePath());
    program.setEnvironmentValue(QString::fromLatin1(programVariable), QStringLiteral("1"));
    program.setEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    program.setEnvironmentValue(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    // The services of the outside world stay unconfigured, whatever the caller's environment holds.
    for (const Configuration::Key key :
         {Configuration::Key::sentryDSN, Configuration::Key::ledgerixTrackingURL, Configuration::Key::countryLookupURL,
          Configuration::Key::aiSceneServiceURL, Configuration::Key::aiSceneServiceStagingURL}) {
        program.setEnvironmentValue(Configuration::rawValue(key), std::nullopt);
    }
    if (!installDesktopEntry(program.homePath())) {
        state.SkipWithError("the desktop entry could not be written");
        return;
    }
    QString error;
    if (!launch(program, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    double fromMainMs = 0;
    for (auto _ : state) {
        const std::optional<Launch> measured = launch(program, error);
        if (!measured) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(measured->fromStart).count());
        fromMainMs += milliseconds(measured->fromMain);
    }
    state.counters["fromMainMs"] = benchmark::Counter(fromMainMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(LaunchToStatusItemShown)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const qint64 mainEntered = monotonicNanoseconds();
    if (qEnvironmentVariableIsSet(programVariable)) {
        return runAsProgram(argc, argv, mainEntered);
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
