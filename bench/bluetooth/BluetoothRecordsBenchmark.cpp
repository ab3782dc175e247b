// The certificate items of one light set-up cut into packets, and a scan of networks read back. Counters:
// "wireBytes" the bytes written over the air per item (packets with their headers), "overhead" those bytes divided
// by the item's own bytes (framing, CR LF conversion and packet headers together).

#include "bluetooth/records/BluetoothSliceableData.h"
#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/records/BluetoothWiFiScan.h"

#include <benchmark/benchmark.h>

namespace {

using DataType = BluetoothSliceableData::DataType;

// PEM text of the given size: 64-character lines ended by a line feed, as OpenSSL writes it.
QByteArray pemOf(qsizetype size)
{
    QByteArray pem;
    while (pem.size() < size) {
        pem.append(QByteArray(63, 'M')).append('\n');
    }
    pem.truncate(size);
    return pem;
}

void certificatePackets(benchmark::State& state)
{
    const BluetoothSliceableData item(DataType::srvc, pemOf(state.range(0)));
    qsizetype wireBytes = 0;
    for (auto _ : state) {
        const auto packets = item.packets();
        wireBytes = 0;
        for (const SecretBytes& packet : *packets) {
            wireBytes += packet.size();
        }
        benchmark::DoNotOptimize(wireBytes);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["wireBytes"] = static_cast<double>(wireBytes);
    state.counters["overhead"] = static_cast<double>(wireBytes) / static_cast<double>(state.range(0));
}

// A P-256 key (about 240 bytes of PEM), a root certificate (about 750) and a leaf-and-intermediate chain (about
// 1,500); then the largest item the packet index can number.
BENCHMARK(certificatePackets)->Arg(240)->Arg(750)->Arg(1500)->Arg(30000);

void wifiScan(benchmark::State& state)
{
    std::vector<QByteArray> parts;
    for (int i = 0; i < state.range(0); ++i) {
        const BluetoothWiFiInfo network({0x0A, 0x1B, 0x2C, 0x3D, static_cast<quint8>(i >> 8), static_cast<quint8>(i)},
                                        6, -50, static_cast<quint16>(i % 2),
                                        BluetoothWiFiInfo::SecurityType::wpa2AesPsk,
                                        QStringLiteral("Network %1").arg(i), 0);
        parts.push_back(QByteArray::fromHex(i + 1 == state.range(0) ? "0080" : "0000") + *network.record());
    }
    for (auto _ : state) {
        BluetoothWiFiScan scan(QStringLiteral("bench"));
        for (const QByteArray& part : parts) {
            scan.addPart(part);
        }
        benchmark::DoNotOptimize(
            BluetoothWiFiInfo::filterPreferringBandType(scan.networks(), BluetoothWiFiInfo::BandType::fiveGHz));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(wifiScan)->Arg(20)->Arg(100);

} // namespace
