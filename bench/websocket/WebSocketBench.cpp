// One JSON-RPC round trip over the secure channel on loopback, after the TLS handshake: a request from the device
// connection to the simulated light and its reply back to the completion. A light's poll and each step of an
// upload pay this, so its median should stay at or below 1 ms.

#include "foundation/logging/Logger.h"
#include "platform/SystemClock.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/lightsim/SecureLightCredentials.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"
#include "tests/support/lightsim/SimulatedLight.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QString folderName = QStringLiteral("pki_bench");

// Sends one request and runs the event loop until it completes; answers whether it got a reply.
bool roundTrip(WebSocketDeviceConnection& connection, const std::shared_ptr<DeviceRequest>& request)
{
    QEventLoop loop;
    bool answered = false;
    connection.send(request,
                    [&loop, &answered](const std::optional<QByteArray>&, const std::optional<HttpResponse>& response,
                                       const std::optional<TransportError>&) {
                        answered = response.has_value();
                        loop.quit();
                    });
    loop.exec();
    return answered;
}

void JsonRpcRoundTrip(benchmark::State& state)
{
    const QTemporaryDir dataFolder;
    QString error;
    const std::optional<SecureLightCredentials> credentials =
        SecureLightCredentials::issue(folderName, dataFolder.path(), &error);
    if (!credentials) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    SimulatedLight light(*SimulatedProduct::named(QStringLiteral("Vantor Vell Rix")), QStringLiteral("SIM214-BENCH"));
    if (!light.listenSecure(QHostAddress(QStringLiteral("127.0.0.31")), *credentials)) {
        state.SkipWithError("the simulated light cannot listen");
        return;
    }
    SystemClock clock;
    TestDefaultsStore defaults;
    auto connection = WebSocketDeviceConnection::create(light.secureEndpoint()->url(), folderName, clock,
                                                        defaults.preferences(), {}, dataFolder.path());
    if (!connection) {
        state.SkipWithError(qPrintable(connection.error().localizedDescription()));
        return;
    }
    connection.value()->connect();
    const auto request = std::make_shared<DeviceRequest>(
        RequestMethod::get, light.secureEndpoint()->url().resolved(QUrl(QStringLiteral("/velbrin/lights"))));
    // The first request waits for the handshake, which is not what is measured.
    if (!roundTrip(*connection.value(), request)) {
        state.SkipWithError("no reply to the first request");
        return;
    }
    for (auto _ : state) {
        if (!roundTrip(*connection.value(), request)) {
            state.SkipWithError("a request got no reply");
            break;
        }
    }
    connection.take().reset();
    Logger::flush(std::chrono::minutes(1));
}
BENCHMARK(JsonRpcRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
