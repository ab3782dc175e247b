// What a stream of new lights costs the program: from one host, a new uniquely named light every 20 ms, each
// answering with a serial number of its own and withdrawn a second later, for 40 s, beside a light that stays. Each
// goes the program's way: the "_vlb._tcp." browser finds and resolves its service, the device manager makes its
// light, the light's pinger finds it reachable, its initial requests go to a simulated light over loopback, it is
// listed, and it is removed once its withdrawal takes effect. Only the DNS-SD daemon is played by the benchmark
// (StreamDiscovery), as a daemon reports such a host's services.
//
// "lights" counts the lights listed and removed again; "cpu_ms_per_light" is the process's CPU time over the stream
// and until its last light went, less that of the simulated lights' thread, per light; "log_bytes_per_light" and
// "log_lines_per_light" what the log files grew by meanwhile. The case "list_shown:1" has the list of lights open
// all along (the rows of every light that comes and goes), "list_shown:0" not, as the program mostly runs. The
// pingers need ICMP (root on a build machine); without it no light comes up and the benchmark says so.

#include "bench/support/LightStreamShape.h"
#include "bench/support/WidgetBenchmarks.h"
#include "devices/dnssd/ServiceDiscovery.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/DeviceManagerClient.h"
#include "foundation/logging/Logger.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/timing/EventLoopWait.h"
#include "ui/devicelist/LumidockMainPopoverController.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>

#include <sys/resource.h>
#include <time.h>

using namespace std::chrono_literals;

namespace {

constexpr auto arrivalInterval = LightStreamShape::arrivalInterval;
constexpr auto lifetime = LightStreamShape::lifetime;
constexpr auto lightKeptFor = LightStreamShape::lightKeptFor;
const auto streamTime = LightStreamShape::streamTime();
constexpr auto settleLimit = 30s;
const QString serviceType = QStringLiteral("_vlb._tcp.");
const QString streamProduct = LightStreamShape::product();

std::chrono::nanoseconds processCpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::chrono::nanoseconds threadCpuTime()
{
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The bytes and lines of every log file, once the writer has caught up.
struct LogSize {
    qint64 bytes = 0;
    qint64 lines = 0;
};

LogSize logSize()
{
    Logger::flush();
    LogSize size;
    QDirIterator files(qEnvironmentVariable("XDG_STATE_HOME"), {QStringLiteral("*.log")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            size.bytes += content.size();
            size.lines += content.count('\n');
        }
    }
    return size;
}

// The DNS-SD daemon as the program's browser meets it: services are reported found and removed, a resolution is
// reported starting and then answered from the event loop (failing for a service no longer announced), a stopped
// one is reported stopped. TXT records never change.
class StreamDiscovery final : public ServiceDiscovery {
public:
    void searchForServices(const QString&, const QString&) override {}
    void stopSearch() override { emit searchStopped(); }

    void resolve(const NetService& service, std::chrono::milliseconds) override
    {
        emit willResolve(service);
        m_resolving.insert(service.name());
        QTimer::singleShot(0, this, [this, service] {
            if (!m_resolving.remove(service.name())) {
                return;
            }
            const auto announced = m_announced.find(service.name());
            if (announced == m_announced.end()) {
                emit resolveFailed(service, QStringLiteral("Timeout reached"));
                return;
            }
            emit resolved(announced->second);
        });
    }
    void stopResolving(const NetService& service) override
    {
        m_resolving.remove(service.name());
        emit serviceStopped(service);
    }
    void startMonitoring(const NetService&) override {}
    void forget(const NetService& service) override { m_resolving.remove(service.name()); }

    // The resolved service; it is reported found under its name alone.
    void announce(const NetService& resolvedService)
    {
        m_announced.insert_or_assign(resolvedService.name(), resolvedService);
        emit serviceFound(NetService(resolvedService.name(), resolvedService.type(), resolvedService.domain()), false);
    }
    void withdraw(const QString& name)
    {
        const auto announced = m_announced.find(name);
        if (announced == m_announced.end()) {
            return;
        }
        const NetService service = announced->second;
        m_announced.erase(announced);
        emit serviceRemoved(NetService(service.name(), service.type(), service.domain()), false);
    }

private:
    std::map<QString, NetService> m_announced;
    QSet<QString> m_resolving;
};

// The simulated lights, on a thread of their own, so that their work is not counted as the program's.
class LightHost final {
public:
    LightHost()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~LightHost()
    {
        run([this] { m_lights.clear(); });
        m_thread.quit();
        m_thread.wait();
    }
    LightHost(const LightHost&) = delete;
    LightHost& operator=(const LightHost&) = delete;

    // A light of the product listening on 127.0.0.1; its port, 0 when it cannot listen.
    quint16 add(const QString& product, const QString& serialNumber)
    {
        quint16 port = 0;
        run([&] {
            auto light = std::make_unique<SimulatedLight>(*SimulatedProduct::named(product), serialNumber);
            if (light->listen(QHostAddress(QStringLiteral("127.0.0.1")))) {
                port = light->port();
                m_lights.insert(serialNumber, std::shared_ptr<SimulatedLight>(std::move(light)));
            }
        });
        return port;
    }
    void remove(const QString& serialNumber)
    {
        run([&] { m_lights.remove(serialNumber); });
    }
    std::chrono::nanoseconds cpuTime()
    {
        std::chrono::nanoseconds time{};
        run([&time] { time = threadCpuTime(); });
        return time;
    }

private:
    // The main thread waits on the lights' thread, never the other way round.
    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    QHash<QString, std::shared_ptr<SimulatedLight>> m_lights;
};

// Counts the lights of the stream that were listed and that went again.
class StreamCount final : public DeviceManagerClient {
public:
    bool needsDeviceUpdates() const override { return false; }
    void deviceDidConnect(LightDevice* device) override
    {
        if (isStreamLight(device) && m_listed.contains(device) == false) {
            m_listed.insert(device);
            ++connected;
        }
    }
    void deviceDidDisconnect(LightDevice* device) override
    {
        if (m_listed.remove(device)) {
            ++disconnected;
        }
    }

    int connected = 0;
    int disconnected = 0;

private:
    static bool isStreamLight(const LightDevice* device)
    {
        return device->bonjourService() && device->bonjourService()->name().startsWith(QStringLiteral("Stream"));
    }

    QSet<const LightDevice*> m_listed;
};

NetService resolvedService(const QString& name, quint16 port, int deviceType, const QString& serialNumber)
{
    NetService service(name, serviceType, QStringLiteral("local."));
    service.setHostName(QStringLiteral("127.0.0.1"));
    service.setPort(port);
    service.setAddresses({QHostAddress(QStringLiteral("127.0.0.1"))});
    QByteArray txt;
    for (const QByteArray& entry : {"dt=" + QByteArray::number(deviceType), "id=" + serialNumber.toUtf8()}) {
        txt += static_cast<char>(entry.size()) + entry;
    }
    service.setTxtRecordData(txt);
    return service;
}

void StreamOfNewLights(benchmark::State& state)
{
    const bool listShown = state.range(0) != 0;
    SystemClock clock;
    NotificationCenter notificationCenter;
    TestDefaultsStore defaults;
    defaults.registerTable();
    LightSceneServices scenes;
    DeviceServices services{clock, notificationCenter, defaults.preferences(), scenes};
    // The first browser searches "_hap._tcp.", the second "_vlb._tcp.".
    QList<StreamDiscovery*> layers;
    DeviceManager manager(services, [&layers] {
        auto layer = std::make_unique<StreamDiscovery>();
        layers.append(layer.get());
        return layer;
    });
    StreamDiscovery& discovery = *layers.at(1);
    StreamCount count;
    manager.addClient(count);
    LumidockMainPopoverController list(manager);
    manager.start();
    if (listShown) {
        list.togglePopover(PopoverAnchor{QRect(700, 0, 22, 22)});
    }

    LightHost host;
    const int deviceType = SimulatedProduct::named(streamProduct)->deviceType;
    discovery.announce(
        resolvedService(QStringLiteral("Good Light"), host.add(QStringLiteral("Vantor"), QStringLiteral("GOOD")),
                        SimulatedProduct::named(QStringLiteral("Vantor"))->deviceType, QStringLiteral("GOOD")));
    if (!waitUntil([&manager] { return manager.devices().size() == 1 && !manager.devices().first()->initializing(); },
                   settleLimit)) {
        state.SkipWithError("the good light did not come up (the pingers need ICMP: run as root)");
        return;
    }

    int announced = 0;
    double cpuMsPerLight = 0;
    double logBytesPerLight = 0;
    double logLinesPerLight = 0;
    for (auto _ : state) {
        const LogSize logBefore = logSize();
        const auto cpuBefore = processCpuTime() - host.cpuTime();
        QElapsedTimer wall;
        wall.start();
        // Each withdrawal and each simulated light's end, in the order they fall due.
        LightStreamShape::Schedule withdrawals;
        LightStreamShape::Schedule ends;
        // The stream's own tick also asks whether it has ended: a wait that looked every millisecond would make
        // the event loop turn a thousand times a second, a cost of the benchmark that the figures would count.
        QEventLoop streaming;
        bool settled = false;
        const auto ended = [&] {
            return wall.elapsed() >= streamTime.count() && withdrawals.empty() &&
                   (count.disconnected >= announced || manager.devices().size() == 1);
        };
        QTimer arrivals;
        arrivals.setTimerType(Qt::PreciseTimer);
        QObject::connect(&arrivals, &QTimer::timeout, &arrivals, [&] {
            const qint64 now = wall.elapsed();
            LightStreamShape::takeDue(withdrawals, now, [&](const QString& name) { discovery.withdraw(name); });
            LightStreamShape::takeDue(ends, now, [&](const QString& name) { host.remove(name); });
            if (now >= streamTime.count()) {
                if (ended()) {
                    settled = true;
                    streaming.quit();
                }
                return;
            }
            ++announced;
            const QString serialNumber = QStringLiteral("STREAM%1").arg(announced);
            const QString name = QStringLiteral("Stream Light %1").arg(announced, 5, 10, QLatin1Char('0'));
            discovery.announce(resolvedService(name, host.add(streamProduct, serialNumber), deviceType, serialNumber));
            withdrawals.emplace_back(now + lifetime / 1ms, name);
            ends.emplace_back(now + lightKeptFor / 1ms, serialNumber);
        });
        arrivals.start(arrivalInterval);
        QTimer::singleShot(streamTime + lifetime + 2 * settleLimit, &streaming, &QEventLoop::quit);
        streaming.exec();
        if (!settled) {
            state.SkipWithError("the stream's lights did not all come and go");
            return;
        }
        arrivals.stop();
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
        const auto cpu = processCpuTime() - host.cpuTime() - cpuBefore;
        const LogSize logAfter = logSize();
        const double lights = std::max(count.disconnected, 1);
        cpuMsPerLight = std::chrono::duration<double, std::milli>(cpu).count() / lights;
        logBytesPerLight = static_cast<double>(logAfter.bytes - logBefore.bytes) / lights;
        logLinesPerLight = static_cast<double>(logAfter.lines - logBefore.lines) / lights;
    }
    LightStreamShape::reportTakenShare(state, "listed_share", count.connected, announced);
    state.counters["announced"] = announced;
    state.counters["lights"] = count.disconnected;
    state.counters["cpu_ms_per_light"] = cpuMsPerLight;
    state.counters["log_bytes_per_light"] = logBytesPerLight;
    state.counters["log_lines_per_light"] = logLinesPerLight;
    manager.stop();
}
BENCHMARK(StreamOfNewLights)
    ->ArgName("list_shown")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks<QApplication>(argc, argv);
}
