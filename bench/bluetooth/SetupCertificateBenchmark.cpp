// A complete certificate installation on a new light, from the request to set it up to the light reporting all three
// items installed, against the simulated set-up light with no radio latency: what remains is our own processing
// (the light's authority loaded, its server identity issued, the items framed and packed) plus the simulated light
// reassembling and verifying them. Counters: "wireBytes" the bytes written to the certificate-data characteristic,
// "itemBytes" the items' own PEM bytes, "overhead" the first divided by the second.

#include "bluetooth/setup/BluetoothDeviceSetupManager.h"
#include "securechannel/certificates/CertificateManager.h"
#include "tests/support/setuplight/SetupReportLog.h"
#include "tests/support/setuplight/SimulatedSetupRadio.h"
#include "tests/support/timing/ManualClock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Setup {
    Setup(const QString& dataFolder, const X509Certificate& root)
        : manager({BluetoothDeviceInfo::Model::vantorVellRix}, radio, clock, dataFolder, reports)
    {
        SimulatedSetupLight::Options options;
        options.expectedRoot = root;
        light = radio.addLight(options).identifier();
        manager.start();
        radio.settle();
    }

    ManualClock clock;
    SimulatedSetupRadio radio;
    SetupReportLog reports;
    BluetoothDeviceSetupManager manager;
    QUuid light;
};

void certificateInstallation(benchmark::State& state)
{
    QTemporaryDir folder;
    auto authority = CertificateManager::create(QStringLiteral("pki_Vantor_Vell_Rix"), folder.path());
    if (!authority) {
        state.SkipWithError("no certificate authority");
        return;
    }
    const X509Certificate root = authority.value()->caCertificates().rootCertificate();
    qsizetype wireBytes = 0;
    qsizetype itemBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<Setup>(folder.path(), root);
        state.ResumeTiming();
        setup->manager.connectAndStartWifiScanForPeripheral(setup->light);
        setup->radio.settle();
        state.PauseTiming();
        const SimulatedSetupLight& light = setup->radio.light(setup->light);
        if (!setup->reports.takeEvents().contains(QStringLiteral("certificates installed")) ||
            !light.certificates().isComplete() || !light.errors().isEmpty()) {
            state.SkipWithError("the light did not install its certificates");
            break;
        }
        wireBytes = 0;
        for (const SimulatedSetupRadio::Write& write : setup->radio.writes()) {
            if (write.characteristic == BluetoothDeviceInfo::ShortId::certificateData) {
                wireBytes += write.value.size();
            }
        }
        itemBytes = light.certificates().itemBytes();
        setup.reset();
        state.ResumeTiming();
    }
    state.counters["wireBytes"] = static_cast<double>(wireBytes);
    state.counters["itemBytes"] = static_cast<double>(itemBytes);
    state.counters["overhead"] = itemBytes == 0 ? 0.0 : static_cast<double>(wireBytes) / static_cast<double>(itemBytes);
}

} // namespace

BENCHMARK(certificateInstallation)->Unit(benchmark::kMillisecond);
