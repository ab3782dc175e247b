#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"

#include <QByteArrayView>
#include <QString>
#include <QUuid>

class BluetoothRadio;

// One light's set-up service as the flows use it: a characteristic is found as the first with its UUID in the first
// discovered set-up service, and every write is a write with response. A value longer than one ATT write carries
// (the MTU less 3 bytes) goes as a long write, which the Bluetooth stack makes of a write with response by itself:
// nothing here splits or refuses values by the MTU. Cheap to make for each step.
class SetupLink final {
public:
    SetupLink(BluetoothRadio& radio, const QUuid& peripheral);

    const QUuid& peripheral() const { return m_peripheral; }
    // How the radio names the light.
    QString description() const;
    // "peripheral: <description>", the start of the light's log lines.
    QString logPrefix() const;

    bool servicesDiscovered() const;
    bool has(BluetoothDeviceInfo::ShortId characteristic) const;
    // Each is false, with nothing sent, when the characteristic is not there.
    bool write(BluetoothDeviceInfo::ShortId characteristic, QByteArrayView value) const;
    bool read(BluetoothDeviceInfo::ShortId characteristic) const;
    bool setNotifying(BluetoothDeviceInfo::ShortId characteristic, bool enabled) const;

private:
    BluetoothRadio& m_radio;
    QUuid m_peripheral;
};
