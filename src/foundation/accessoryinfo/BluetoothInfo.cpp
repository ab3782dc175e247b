/*
 * Reads a light's Bluetooth state tolerantly and keeps it as an observable record. Members of the
 * object that are missing or odd become fallback values, and an unreadable remote-control record
 * is left out, so that only a value that is not an object fails. The three states are plain enums,
 * while the remote-control record is owned and therefore needs its own handling in copying,
 * comparing and replacing.
 */
#include "foundation/accessoryinfo/BluetoothInfo.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"

namespace {

// The light reports both states either as a JSON Boolean or as -1, 0 or 1; anything else means "not reported".
int tristate(const Json& json, const char* key)
{
    // The Boolean form is tried first, and the integer form only when there is no Boolean. So true
    // and 1 both give 1, while 5 or a missing member gives -1.
    if (const std::optional<bool> flag = JsonCoding::boolean(json, key)) {
        return *flag ? 1 : 0;
    }
    const std::optional<int> value = RecordHelpers::tolerantInteger(json, key);
    return value && *value >= -1 && *value <= 1 ? *value : -1;
}

} // namespace

BluetoothInfo::BluetoothInfo(PairedState paired, PairingState pairing, BroadcastMode broadcastMode,
                             std::unique_ptr<RemoteControlInfo> remoteControl)
    : m_paired(paired), m_pairing(pairing), m_broadcastMode(broadcastMode), m_remoteControl(std::move(remoteControl))
{
}

Decoded<BluetoothInfo> BluetoothInfo::decode(const QByteArray& bytes, const DecodingOptions& /*options*/)
{
    return RecordHelpers::decodeBytes<BluetoothInfo>(bytes);
}

Decoded<BluetoothInfo> BluetoothInfo::fromJson(const Json& json)
{
    // The member lookups below expect an object, so this test comes first.
    if (!json.is_object()) {
        return DecodeError{QStringLiteral("bt-info: expected an object")};
    }
    const std::optional<int> broadcastMode = RecordHelpers::tolerantInteger(json, "broadcastMode");
    // A mode other than 0 or 1 is treated like a missing one and becomes Mode1 below; 7, for
    // example, is stored as 1.
    const bool knownBroadcastMode = broadcastMode && (*broadcastMode == 0 || *broadcastMode == 1);
    std::unique_ptr<RemoteControlInfo> remoteControl;
    if (const Json* remote = JsonCoding::member(json, "remoteControl")) {
        remoteControl = RemoteControlInfo::fromJson(*remote, QStringLiteral("bt-info.remoteControl")).take();
    }
    return std::unique_ptr<BluetoothInfo>(new BluetoothInfo(
        static_cast<PairedState>(tristate(json, "paired")), static_cast<PairingState>(tristate(json, "pairing")),
        static_cast<BroadcastMode>(knownBroadcastMode ? *broadcastMode : 1), std::move(remoteControl)));
}

std::unique_ptr<BluetoothInfo> BluetoothInfo::copy() const
{
    return std::unique_ptr<BluetoothInfo>(
        new BluetoothInfo(m_paired, m_pairing, m_broadcastMode, RecordHelpers::copyOf(m_remoteControl)));
}

bool BluetoothInfo::isEqual(const BluetoothInfo& other) const
{
    // The remote-control records are compared by content, and two absent ones count as equal.
    return m_paired == other.m_paired && m_pairing == other.m_pairing && m_broadcastMode == other.m_broadcastMode &&
           RecordHelpers::bothAbsentOrEqual(m_remoteControl, other.m_remoteControl);
}

void BluetoothInfo::setPaired(PairedState paired)
{
    assignAndNotify(this, m_paired, paired, &BluetoothInfo::pairedChanged);
}

void BluetoothInfo::setPairing(PairingState pairing)
{
    assignAndNotify(this, m_pairing, pairing, &BluetoothInfo::pairingChanged);
}

void BluetoothInfo::setBroadcastMode(BroadcastMode broadcastMode)
{
    assignAndNotify(this, m_broadcastMode, broadcastMode, &BluetoothInfo::broadcastModeChanged);
}

void BluetoothInfo::setRemoteControl(std::unique_ptr<RemoteControlInfo> remoteControl)
{
    // The old record is destroyed by this assignment, so pointers taken from remoteControl()
    // before it become invalid. The signal follows the assignment so that listeners find the new
    // record, and it is sent even if the content is the same.
    m_remoteControl = std::move(remoteControl);
    emit remoteControlChanged();
}
