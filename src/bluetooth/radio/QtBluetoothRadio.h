#pragma once

#include "bluetooth/radio/BluetoothRadio.h"

#include <QBluetoothDeviceInfo>
#include <QPointer>

#include <deque>
#include <map>
#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QLowEnergyController;
class QLowEnergyService;

// The radio over BlueZ through Qt Bluetooth. The adapter's state comes from the local device (no adapter:
// unsupported; powered off: poweredOff) and from the discovery agent's errors (BlueZ refusing access: unauthorized,
// denied). A failing scan is not restarted by itself: it waits for the next start, so a missing or refused adapter
// never makes it spin. Qt Bluetooth delivers its signals on the main thread, where this object lives.
//
// Peripherals are named by a UUID derived from their Bluetooth address. Qt does not report which write failed, so a
// failed write is matched to the oldest write still waiting on its service.
//
// Whether an advertisement is connectable cannot be known here, so every one counts as connectable. The radio says it
// in the advertising PDU's type (connectable or not), not in the advertised data; the kernel passes it to BlueZ, but
// BlueZ's Device1 objects on D-Bus carry no such property, and their AdvertisingFlags hold the advertised Flags field
// (discoverable modes, BR/EDR support), which says nothing of it. Neither does QBluetoothDeviceInfo, and BlueZ lists
// non-connectable advertisers (beacons) like any other. A light that takes no connection fails its connection attempt
// and is removed like any light that fails to connect.
class QtBluetoothRadio final : public BluetoothRadio {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtBluetoothRadio)

public:
    explicit QtBluetoothRadio(QObject* parent = nullptr);
    ~QtBluetoothRadio() override;

    State state() const override { return m_state; }
    Authorization authorization() const override { return m_authorization; }

    void start() override;
    void startScan(const std::vector<QUuid>& services) override;
    void stopScan() override;

    void connectPeripheral(const QUuid& peripheral) override;
    void cancelConnection(const QUuid& peripheral) override;
    void discoverServices(const QUuid& peripheral) override;
    void discoverCharacteristics(const QUuid& peripheral, const QUuid& service) override;
    std::vector<QUuid> services(const QUuid& peripheral) const override;
    std::vector<QUuid> characteristics(const QUuid& peripheral, const QUuid& service) const override;
    void writeWithResponse(const QUuid& peripheral, const QUuid& service, const QUuid& characteristic,
                           QByteArrayView value) override;
    void read(const QUuid& peripheral, const QUuid& service, const QUuid& characteristic) override;
    void setNotifying(const QUuid& peripheral, const QUuid& service, const QUuid& characteristic,
                      bool enabled) override;
    QString description(const QUuid& peripheral) const override;

private:
    struct Peripheral {
        QBluetoothDeviceInfo info;
        QPointer<QLowEnergyController> controller;
        bool connected = false;
        std::map<QUuid, QPointer<QLowEnergyService>> services;
        // Per service, the characteristics whose writes await their confirmation, oldest first.
        std::map<QUuid, std::deque<QUuid>> pendingWrites;
    };

    void updateState(State state, Authorization authorization = Authorization::allowedAlways);
    void readLocalDevice();
    void handleDevice(const QBluetoothDeviceInfo& info);
    void scanFailed();
    void watchService(const QUuid& peripheral, QLowEnergyService* service);
    void forget(const QUuid& peripheral, const QString& error);
    QLowEnergyService* service(const QUuid& peripheral, const QUuid& service) const;

    State m_state = State::unknown;
    Authorization m_authorization = Authorization::notDetermined;
    std::unique_ptr<QBluetoothLocalDevice> m_localDevice;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> m_agent;
    std::map<QUuid, Peripheral> m_peripherals;
};
