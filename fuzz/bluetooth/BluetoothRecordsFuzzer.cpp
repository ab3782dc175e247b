// Feeds arbitrary bytes to the readers of what a light sends during the Bluetooth set-up, and checks the records
// this side builds: a network record read back is the record written, a certificate frame comes back whole from
// its packets, and a credential payload never exceeds what the light takes.

#include "bluetooth/records/BluetoothSliceableData.h"
#include "bluetooth/records/BluetoothWiFiCredential.h"
#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/records/BluetoothWiFiScan.h"
#include "bluetooth/records/Crc16.h"
#include "bluetooth/records/SetupAdvertisement.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The input as notifications, each behind a length byte, the way a light's scan arrives.
void scan(QByteArrayView input)
{
    BluetoothWiFiScan scan(QStringLiteral("fuzz"));
    for (qsizetype offset = 0; offset < input.size();) {
        const qsizetype length = std::min<qsizetype>(static_cast<quint8>(input[offset]), input.size() - offset - 1);
        scan.addPart(input.sliced(offset + 1, length));
        offset += 1 + length;
    }
    const auto& networks = scan.networks();
    for (std::size_t i = 0; i < networks.size(); ++i) {
        check(networks[i].securityType() != BluetoothWiFiInfo::SecurityType::open);
        check(std::count(networks.begin(), networks.end(), networks[i]) == 1);
    }
}

// A record read back is the record written, when it holds nothing after its CRC.
void record(QByteArrayView input)
{
    const auto network = BluetoothWiFiInfo::fromRecord(input);
    if (!network) {
        return;
    }
    const auto written = network->record();
    check(written.has_value());
    if (written->size() == input.size()) {
        check(*written == input);
    }
    BluetoothWiFiInfo::filterPreferringBandType({*network, *network}, BluetoothWiFiInfo::BandType::fiveGHz);

    // The rest of the input as a password: a payload is either refused or fits the light and checks out.
    const BluetoothWiFiCredential credential(*network, QString::fromUtf8(input.sliced(input.size() / 2)));
    const BluetoothWiFiCredential::Result payload = credential.payload();
    if (const auto* bytes = std::get_if<SecretBytes>(&payload)) {
        const QByteArrayView view = bytes->view();
        check(view.size() <= BluetoothWiFiCredential::maximumPayloadLength);
        check(static_cast<quint8>(view[0]) == view.size());
        check(qFromLittleEndian<quint16>(view.data() + view.size() - 2) == setupCrc16(view.sliced(1).chopped(2)));
    }
}

void advertisement(QByteArrayView input)
{
    const quint8 flags = static_cast<quint8>(input[0]);
    SetupAdvertisement seen;
    if ((flags & 1) != 0) {
        seen.serviceUuids.push_back(BluetoothDeviceInfo::uuid(BluetoothDeviceInfo::ShortId::setupService));
    }
    if ((flags & 2) != 0) {
        seen.manufacturerData = input.sliced(1).toByteArray();
    }
    if ((flags & 4) != 0) {
        seen.connectable = (flags & 8) != 0;
    }
    seen.model({BluetoothDeviceInfo::Model::vantorVellRix}, QStringLiteral("fuzz"));
}

// The frame comes back whole from the packets, each with its length and index.
void frame(QByteArrayView input)
{
    const BluetoothSliceableData item(BluetoothSliceableData::DataType::srvc, input.toByteArray());
    const auto packets = item.packets();
    if (!packets) {
        check(item.framedData().size() >
              BluetoothSliceableData::maximumPacketCount * BluetoothSliceableData::sliceLength);
        return;
    }
    QByteArray joined;
    for (std::size_t i = 0; i < packets->size(); ++i) {
        const QByteArrayView packet = (*packets)[i].view();
        check(static_cast<quint8>(packet[0]) == packet.size());
        const bool last = i + 1 == packets->size();
        check(static_cast<quint8>(packet[1]) == (i | (last ? BluetoothSliceableData::lastPacketBit : 0)));
        joined += packet.sliced(2);
    }
    check(joined == item.framedData().view());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    scan(input);
    record(input);
    advertisement(input);
    frame(input);
    return 0;
}
