// What the DNS-SD daemon's part of a stream of new lights costs the program: the stream of bench_light_stream (a new
// uniquely named light every 20 ms from one host, each with a serial of its own, withdrawn a second later), announced
// through a real avahi-daemon and followed by the program's "_vlb._tcp." browser over Avahi: the search's reports,
// a resolver per light, the TXT monitor of each resolved light, and every object freed again, each a message to and
// from the daemon over D-Bus. The browser's delegate takes every light and makes nothing of it: the lights' own cost
// is bench_light_stream's. Run by hand, as root, inside the namespaces the tests use:
//
//   tests/support/netns/with-private-avahi.sh <build>/bench/discovery/bench_daemon_stream
//
// The lights are announced from a thread of their own, over a daemon connection of their own, so that their cost is
// not counted. "cpu_ms_per_light" is the main thread's CPU time (the browser and its daemon connection) over the
// stream and until its last light was removed, per light removed; "resolutions_per_light" counts the resolutions
// begun; "daemon_cpu_ms_per_light" is what the avahi-daemon spent meanwhile.

#include "bench/support/LightStreamShape.h"
#include "bench/support/PrivateAvahi.h"
#include "bench/support/StreamHost.h"
#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "devices/dnssd/BonjourBrowser.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"
#include "platform/SystemClock.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include <time.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto settleLimit = 30s;
constexpr int streamDeviceType = 210;

std::chrono::nanoseconds threadCpuTime()
{
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The avahi-daemon's CPU time so far, from its process's statistics; zero when they cannot be read.
std::chrono::nanoseconds daemonCpuTime()
{
    QFile pidFile(QStringLiteral("/run/avahi-daemon/pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pidFile.readAll().trimmed())));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Past the command in parentheses, utime and stime are the 12th and 13th fields.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return {};
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return std::chrono::nanoseconds((fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000000000LL / ticks);
}

// The publishing thread; the main thread waits on it, never the other way round.
class Publisher final {
public:
    Publisher()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_host = std::make_unique<StreamHost>(QByteArrayLiteral("streamhost.local"),
                                                  QHostAddress(QStringLiteral("127.0.0.2")));
            m_host->open();
        });
    }
    ~Publisher()
    {
        run([this] { m_host.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    bool isRunning()
    {
        bool running = false;
        run([&] { running = m_host->isRunning(); });
        return running;
    }
    bool announce(const QString& name, const QByteArray& serial)
    {
        bool announced = false;
        run([&] { announced = m_host->announce(name, 80, streamDeviceType, serial); });
        return announced;
    }
    void withdraw(const QString& name)
    {
        run([&] { m_host->withdraw(name); });
    }

private:
    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    std::unique_ptr<StreamHost> m_host;
};

class CountingDelegate final : public BonjourBrowserDelegate {
public:
    bool bonjourBrowserDidAddService(BonjourBrowser&, const NetService& service) override
    {
        if (service.name().startsWith(QStringLiteral("Stream"))) {
            ++added;
        }
        return true;
    }
    void bonjourBrowserDidRemoveService(BonjourBrowser&, const NetService& service) override
    {
        if (service.name().startsWith(QStringLiteral("Stream"))) {
            ++removed;
        }
    }

    int added = 0;
    int removed = 0;
};

void StreamThroughTheDaemon(benchmark::State& state)
{
    if (!inPrivateAvahi(state)) {
        return;
    }
    Publisher publisher;
    if (!waitUntil([&publisher] { return publisher.isRunning(); }, settleLimit)) {
        state.SkipWithError("the stream's host could not announce itself");
        return;
    }
    SystemClock clock;
    auto layer = std::make_unique<AvahiServiceDiscovery>(clock);
    int resolutions = 0;
    QObject::connect(layer.get(), &ServiceDiscovery::willResolve, layer.get(), [&resolutions] { ++resolutions; });
    BonjourBrowser browser(QStringLiteral("_vlb._tcp."), QString(), clock, std::move(layer));
    CountingDelegate delegate;
    browser.setDelegate(&delegate);
    browser.start();

    int announced = 0;
    double cpuMsPerLight = 0;
    double daemonMsPerLight = 0;
    for (auto _ : state) {
        const auto daemonBefore = daemonCpuTime();
        const auto cpuBefore = threadCpuTime();
        QElapsedTimer wall;
        wall.start();
        LightStreamShape::Schedule withdrawals;
        QEventLoop streaming;
        bool settled = false;
        QTimer arrivals;
        arrivals.setTimerType(Qt::PreciseTimer);
        QObject::connect(&arrivals, &QTimer::timeout, &arrivals, [&] {
            const qint64 now = wall.elapsed();
            LightStreamShape::takeDue(withdrawals, now, [&](const QString& name) { publisher.withdraw(name); });
            if (now >= LightStreamShape::streamTime().count()) {
                if (withdrawals.empty() && delegate.removed >= delegate.added) {
                    settled = true;
                    streaming.quit();
                }
                return;
            }
            ++announced;
            const QString name = QStringLiteral("Stream Light %1").arg(announced, 5, 10, QLatin1Char('0'));
            if (publisher.announce(name, "STREAM" + QByteArray::number(announced))) {
                withdrawals.emplace_back(now + LightStreamShape::lifetime / 1ms, name);
            }
        });
        arrivals.start(LightStreamShape::arrivalInterval);
        QTimer::singleShot(LightStreamShape::streamTime() + LightStreamShape::lifetime + settleLimit, &streaming,
                           &QEventLoop::quit);
        streaming.exec();
        arrivals.stop();
        if (!settled) {
            state.SkipWithError("the stream's lights did not all come and go");
            return;
        }
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
        const double lights = std::max(delegate.removed, 1);
        cpuMsPerLight = std::chrono::duration<double, std::milli>(threadCpuTime() - cpuBefore).count() / lights;
        daemonMsPerLight = std::chrono::duration<double, std::milli>(daemonCpuTime() - daemonBefore).count() / lights;
    }
    LightStreamShape::reportTakenShare(state, "offered_share", delegate.added, announced);
    state.counters["announced"] = announced;
    state.counters["lights"] = delegate.removed;
    state.counters["cpu_ms_per_light"] = cpuMsPerLight;
    state.counters["resolutions_per_light"] = static_cast<double>(resolutions) / std::max(delegate.removed, 1);
    state.counters["daemon_cpu_ms_per_light"] = daemonMsPerLight;
    browser.stop();
}

} // namespace

BENCHMARK(StreamThroughTheDaemon)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
