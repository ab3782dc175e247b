/*
 * Reaches one light's characteristics through the radio, fixed to the set-up service. has is the
 * gate: write, read and setNotifying ask it first and turn to the radio only when the
 * characteristic has been discovered. Nothing found is cached, so each call goes by what the radio
 * lists at that moment.
 */
#include "bluetooth/setup/SetupLink.h"

#include "bluetooth/radio/BluetoothRadio.h"

#include <algorithm>

namespace {

const QUuid& setupService()
{
    static const QUuid uuid = BluetoothDeviceInfo::uuid(BluetoothDeviceInfo::ShortId::setupService);
    return uuid;
}

} // namespace

// The radio is kept by reference and must outlive the link; the identifier is copied.
SetupLink::SetupLink(BluetoothRadio& radio, const QUuid& peripheral) : m_radio(radio), m_peripheral(peripheral) {}

QString SetupLink::description() const
{
    return m_radio.description(m_peripheral);
}

QString SetupLink::logPrefix() const
{
    return QStringLiteral("peripheral: ") + description();
}

// True as soon as the radio lists any service of the light, even if the set-up service is not
// among them; has checks for that one.
bool SetupLink::servicesDiscovered() const
{
    return !m_radio.services(m_peripheral).empty();
}

bool SetupLink::has(BluetoothDeviceInfo::ShortId characteristic) const
{
    const std::vector<QUuid> services = m_radio.services(m_peripheral);
    if (std::find(services.begin(), services.end(), setupService()) == services.end()) {
        return false;
    }
    const std::vector<QUuid> characteristics = m_radio.characteristics(m_peripheral, setupService());
    return std::find(characteristics.begin(), characteristics.end(), BluetoothDeviceInfo::uuid(characteristic)) !=
           characteristics.end();
}

// True means only that the write was handed to the radio. Whether the light accepted it is
// reported later, as a radio event.
bool SetupLink::write(BluetoothDeviceInfo::ShortId characteristic, QByteArrayView value) const
{
    if (!has(characteristic)) {
        return false;
    }
    m_radio.writeWithResponse(m_peripheral, setupService(), BluetoothDeviceInfo::uuid(characteristic), value);
    return true;
}

bool SetupLink::read(BluetoothDeviceInfo::ShortId characteristic) const
{
    if (!has(characteristic)) {
        return false;
    }
    m_radio.read(m_peripheral, setupService(), BluetoothDeviceInfo::uuid(characteristic));
    return true;
}

bool SetupLink::setNotifying(BluetoothDeviceInfo::ShortId characteristic, bool enabled) const
{
    if (!has(characteristic)) {
        return false;
    }
    m_radio.setNotifying(m_peripheral, setupService(), BluetoothDeviceInfo::uuid(characteristic), enabled);
    return true;
}
