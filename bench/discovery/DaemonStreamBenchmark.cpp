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

#include "bench/support/BriefRun.h"
#include "bench/support/PrivateAvahi.h"
#include "devices/dnssd/AvahiConnection.h"
#include "devices/dnssd/AvahiServiceDiscovery.h"
#include "devices/dnssd/BonjourBrowser.h"
#include "devices/dnssd/BonjourBrowserDelegate.h"
#include "platform/SystemClock.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include <time.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto arrivalInterval = 20ms;
constexpr auto lifetime = 1s;
const auto streamTime = fullOrBrief<std::chrono::milliseconds>(40s, 2s);
constexpr auto settleLimit = 30s;
const QByteArray hostName = QByteArrayLiteral("streamhost.local");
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

// The host that announces the stream: its address record once, then each light's service in an entry group of its
// own, withdrawn by freeing the group. Lives on the publishing thread.
class StreamHost final : public QObject {
public:
    StreamHost() { connect(&m_connection, &AvahiConnection::running, this, &StreamHost::announceHost); }
    ~StreamHost() override { m_connection.close(); }
    StreamHost(const StreamHost&) = delete;
    StreamHost& operator=(const StreamHost&) = delete;

    void open() { m_connection.open(); }
    bool isRunning() const { return m_hostGroup != nullptr; }

    bool announce(const QString& name, const QByteArray& serial)
    {
        AvahiClient* client = m_connection.client();
        if (client == nullptr) {
            return false;
        }
        AvahiEntryGroup* group = avahi_entry_group_new(
            client, [](AvahiEntryGroup*, AvahiEntryGroupState, void*) {}, nullptr);
        if (group == nullptr) {
            return false;
        }
        const QByteArray type = "dt=" + QByteArray::number(streamDeviceType);
        const QByteArray id = "id=" + serial;
        if (avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_COOKIE,
                                          name.toUtf8().constData(), "_vlb._tcp", nullptr, hostName.constData(), 80,
                                          type.constData(), id.constData(), nullptr) < 0 ||
            avahi_entry_group_commit(group) < 0) {
            avahi_entry_group_free(group);
            return false;
        }
        m_groups.insert(name, group);
        return true;
    }

    void withdraw(const QString& name)
    {
        if (AvahiEntryGroup* group = m_groups.take(name)) {
            avahi_entry_group_free(group);
        }
    }

private:
    void announceHost()
    {
        AvahiAddress address{};
        avahi_address_parse("127.0.0.2", AVAHI_PROTO_INET, &address);
        m_hostGroup = avahi_entry_group_new(
            m_connection.client(), [](AvahiEntryGroup*, AvahiEntryGroupState, void*) {}, nullptr);
        if (m_hostGroup != nullptr) {
            avahi_entry_group_add_address(m_hostGroup, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AVAHI_PUBLISH_NO_REVERSE,
                                          hostName.constData(), &address);
            avahi_entry_group_commit(m_hostGroup);
        }
    }

    SystemClock m_clock;
    AvahiConnection m_connection{m_clock};
    AvahiEntryGroup* m_hostGroup = nullptr;
    QHash<QString, AvahiEntryGroup*> m_groups;
};

// The publishing thread; the main thread waits on it, never the other way round.
class Publisher final {
public:
    Publisher()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            m_host = std::make_unique<StreamHost>();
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
        run([&] { announced = m_host->announce(name, serial); });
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
        std::deque<std::pair<qint64, QString>> withdrawals;
        QEventLoop streaming;
        bool settled = false;
        QTimer arrivals;
        arrivals.setTimerType(Qt::PreciseTimer);
        QObject::connect(&arrivals, &QTimer::timeout, &arrivals, [&] {
            const qint64 now = wall.elapsed();
            while (!withdrawals.empty() && withdrawals.front().first <= now) {
                publisher.withdraw(withdrawals.front().second);
                withdrawals.pop_front();
            }
            if (now >= streamTime.count()) {
                if (withdrawals.empty() && delegate.removed >= delegate.added) {
                    settled = true;
                    streaming.quit();
                }
                return;
            }
            ++announced;
            const QString name = QStringLiteral("Stream Light %1").arg(announced, 5, 10, QLatin1Char('0'));
            if (publisher.announce(name, "STREAM" + QByteArray::number(announced))) {
                withdrawals.emplace_back(now + lifetime / 1ms, name);
            }
        });
        arrivals.start(arrivalInterval);
        QTimer::singleShot(streamTime + lifetime + settleLimit, &streaming, &QEventLoop::quit);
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
    if (delegate.added < announced * 9 / 10) {
        state.SkipWithError("fewer than nine in ten of the stream's lights were offered");
    }
    state.counters["announced"] = announced;
    state.counters["lights"] = delegate.removed;
    state.counters["cpu_ms_per_light"] = cpuMsPerLight;
    state.counters["resolutions_per_light"] = static_cast<double>(resolutions) / std::max(delegate.removed, 1);
    state.counters["daemon_cpu_ms_per_light"] = daemonMsPerLight;
    browser.stop();
}

} // namespace

BENCHMARK(StreamThroughTheDaemon)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
