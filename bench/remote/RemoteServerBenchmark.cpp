// The local control server under load, over loopback, with the server and its clients on the event loop of this
// one thread (so every figure also pays the clients' side):
// - getDevices with 20 lights, one request at a time: counters median_us and p99_us (targets 200 and 1000);
// - requests from 8 clients, 16 in flight each: items_per_second (target 20,000);
// - one change notification to 100 sessions, until the last client has it: counters median_us and p99_us
//   (target 5000 for the last session);
// - heap per idle session, with 64 sessions held by an outside client process: bytes_per_session (target 65,536).

#include "devices/manager/DeviceManager.h"
#include "devices/products/ProductTable.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/logging/Logger.h"
#include "remote/LumidockJsonRpc.h"
#include "remote/WebSocketSessions.h"
#include "tests/support/LightRecords.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

const QString getDevices = QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"getDevices"})");

// A manager with reachable, initialised lights that never talk to the network (their services are not resolved,
// and the manual clock never brings a retry), and a server over it on a free port.
class Ground final {
public:
    explicit Ground(int lightCount)
    {
        for (int index = 0; index < lightCount; ++index) {
            const DeviceType type = index % 2 == 0 ? DeviceType::Code53 : DeviceType::Code57;
            const QString serialNumber = QStringLiteral("BENCH-%1").arg(index);
            std::unique_ptr<LightDevice> light =
                ProductTable::row(type).make(m_manager, NetService(serialNumber, QStringLiteral("_vlb._tcp.")));
            const Json info = {{"serialNumber", JsonCoding::toStdString(serialNumber)},
                               {"hardwareBoardType", static_cast<int>(type)},
                               {"firmwareBuildNumber", 230},
                               {"firmwareVersion", "1.1.3"}};
            light->applyAccessoryInfo(AccessoryInfo::decode(JsonCoding::dump(info), DecodingOptions{}).take());
            light->setReachable(true);
            light->setCurrentLightValues(std::make_unique<LightValues>(type == DeviceType::Code53, 0.0),
                                         wholeRecordKey());
            m_lights.push_back(std::move(light));
        }
        m_server = makeServer();
    }
    ~Ground()
    {
        m_server.reset();
        m_lights.clear();
    }
    Ground(const Ground&) = delete;
    Ground& operator=(const Ground&) = delete;

    LumidockJsonRpc* server() const { return m_server.get(); }
    // Another server over the same lights, on a free port, a client of the manager.
    std::unique_ptr<LumidockJsonRpc> makeServer()
    {
        std::unique_ptr<LumidockJsonRpc> server = LumidockJsonRpc::create(1, m_manager, m_services.clock, {0, 1});
        if (server) {
            m_manager.addClient(*server);
        }
        return server;
    }
    DeviceManager& manager() { return m_manager; }
    static QUrl url(const LumidockJsonRpc& server)
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port()));
    }
    LightDevice& light(std::size_t index) const { return *m_lights.at(index); }
    QUrl url() const { return url(*m_server); }

private:
    TestDeviceServices m_services;
    DeviceManager m_manager{m_services.services};
    std::vector<std::unique_ptr<LightDevice>> m_lights;
    std::unique_ptr<LumidockJsonRpc> m_server;
};

// Clients of the ground's server that count what they receive.
class Clients final {
public:
    Clients(const QUrl& url, int count) { open(url, count); }

    void open(const QUrl& url, int count)
    {
        for (int made = 0; made < count; ++made) {
            const std::size_t index = sockets.size();
            auto socket = std::make_unique<QWebSocket>(QStringLiteral("null"));
            QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(),
                             [this, index](const QString&) {
                                 ++received[index];
                                 ++m_total;
                                 if (m_waiting && m_total >= m_target) {
                                     m_waiting->quit();
                                 }
                             });
            socket->open(url);
            sockets.push_back(std::move(socket));
            received.push_back(0);
        }
    }
    bool waitConnected() const
    {
        return waitUntil(
            [this] {
                return std::all_of(sockets.begin(), sockets.end(), [](const auto& socket) {
                    return socket->state() == QAbstractSocket::ConnectedState;
                });
            },
            30s);
    }
    long total() const { return m_total; }
    // Runs the event loop until the clients have received the total, and not a moment longer: the figures measure
    // the arrival, not a polling interval.
    bool waitForTotal(long target, std::chrono::milliseconds limit)
    {
        if (m_total >= target) {
            return true;
        }
        QEventLoop loop;
        m_waiting = &loop;
        m_target = target;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        m_waiting = nullptr;
        return m_total >= target;
    }

    std::vector<std::unique_ptr<QWebSocket>> sockets;
    std::vector<long> received;

private:
    long m_total = 0;
    long m_target = 0;
    QEventLoop* m_waiting = nullptr;
};

void reportPercentiles(benchmark::State& state, std::vector<double> micros)
{
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros.at(micros.size() / 2);
    state.counters["p99_us"] = micros.at(std::min(micros.size() - 1, micros.size() * 99 / 100));
}

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void GetDevicesRoundTrip(benchmark::State& state)
{
    Ground ground(20);
    Clients client(ground.url(), 1);
    if (!ground.server() || !client.waitConnected()) {
        state.SkipWithError("no session");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        const long before = client.total();
        const auto start = Clock::now();
        client.sockets.front()->sendTextMessage(getDevices);
        if (!client.waitForTotal(before + 1, 10s)) {
            state.SkipWithError("no reply");
            break;
        }
        micros.push_back(microsSince(start));
    }
    reportPercentiles(state, std::move(micros));
}
BENCHMARK(GetDevicesRoundTrip)->Unit(benchmark::kMicrosecond);

void RequestsFromEightClients(benchmark::State& state)
{
    constexpr int clients = 8;
    constexpr int inFlight = 16;
    constexpr long batch = 20000;
    Ground ground(20);
    Clients sessions(ground.url(), clients);
    if (!ground.server() || !sessions.waitConnected()) {
        state.SkipWithError("no sessions");
        return;
    }
    const QString request = QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"getApplicationInfo"})");
    // Each reply sends the client's next request, so every client keeps its requests in flight.
    for (const auto& session : sessions.sockets) {
        QWebSocket* socket = session.get();
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [socket, request](const QString&) { socket->sendTextMessage(request); });
    }
    for (const auto& socket : sessions.sockets) {
        for (int sent = 0; sent < inFlight; ++sent) {
            socket->sendTextMessage(request);
        }
    }
    for (auto _ : state) {
        const long target = sessions.total() + batch;
        if (!sessions.waitForTotal(target, 60s)) {
            state.SkipWithError("the replies stopped");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * batch);
}
BENCHMARK(RequestsFromEightClients)->Unit(benchmark::kMillisecond)->UseRealTime();

void NotificationToHundredSessions(benchmark::State& state)
{
    // One server takes 64 sessions at most: two servers over the same lights hold 50 each, and the manager's one
    // event reaches both, as it reaches every client.
    constexpr int perServer = 50;
    Ground ground(1);
    const std::unique_ptr<LumidockJsonRpc> second = ground.makeServer();
    if (!ground.server() || !second) {
        state.SkipWithError("no servers");
        return;
    }
    ground.manager().addClient(*ground.server());
    Clients sessions(ground.url(), perServer);
    sessions.open(Ground::url(*second), perServer);
    if (!sessions.waitConnected()) {
        state.SkipWithError("no sessions");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        const long target = sessions.total() + 2 * perServer;
        const auto start = Clock::now();
        ground.manager().report(DeviceEvent::deviceConfigurationDidChange, &ground.light(0));
        if (!sessions.waitForTotal(target, 10s)) {
            state.SkipWithError("a session missed the notification");
            break;
        }
        micros.push_back(microsSince(start));
    }
    reportPercentiles(state, std::move(micros));
}
BENCHMARK(NotificationToHundredSessions)->Unit(benchmark::kMicrosecond);

// Holds idle sessions from a process of its own, so that only the server's memory is counted here.
const char* const idleClient = R"(
import asyncio, sys, websockets
async def main(port, count):
    sessions = [await websockets.connect(f"ws://127.0.0.1:{port}/", origin="null", compression=None,
                                         ping_interval=None) for _ in range(count)]
    print("open", flush=True)
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.readline)
    await asyncio.gather(*(session.close() for session in sessions))
asyncio.run(main(int(sys.argv[1]), int(sys.argv[2])))
)";

void MemoryPerIdleSession(benchmark::State& state)
{
    const int count = WebSocketSessions::maximumSessions;
    Ground ground(20);
    if (!ground.server()) {
        state.SkipWithError("no server");
        return;
    }
    double perSession = 0;
    for (auto _ : state) {
        // Heap in use, once the log lines queued so far are written and freed.
        Logger::flush();
        const auto before = mallinfo2().uordblks;
        QProcess client;
        client.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(idleClient), QString::number(ground.server()->port()),
                      QString::number(count)});
        if (!waitUntil([&] { return client.canReadLine() && ground.server()->sessionCount() == count; }, 30s)) {
            state.SkipWithError("the outside client did not open its sessions (python3-websockets missing?)");
            break;
        }
        Logger::flush();
        perSession = static_cast<double>(mallinfo2().uordblks - before) / count;
        // The event loop runs meanwhile: the client closes its sessions with the server's answer.
        client.closeWriteChannel();
        waitUntil([&] { return client.state() == QProcess::NotRunning && ground.server()->sessionCount() == 0; }, 10s);
    }
    state.counters["bytes_per_session"] = perSession;
}
BENCHMARK(MemoryPerIdleSession)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
