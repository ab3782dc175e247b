#pragma once

#include "bluetooth/records/SetupAdvertisement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QUuid>

#include <vector>

// The little of a Bluetooth LE central that the set-up needs: the adapter's state, a scan for advertisements, and a
// GATT session per peripheral (connect, discover the services and one service's characteristics, write with
// response, read, switch notifications, disconnect). Peripherals are named by a stable identifier of the radio's
// choosing; services and characteristics by their UUIDs.
//
// Everything runs on the main thread. Every operation returns at once and its outcome arrives later as a signal,
// never from inside the call, so a handler may start the next operation without re-entering the one before.
class BluetoothRadio : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BluetoothRadio)

public:
    enum class State { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };
    enum class Authorization { notDetermined, restricted, denied, allowedAlways };

    ~BluetoothRadio() override = default;

    virtual State state() const = 0;
    // Meaningful while the state is unauthorized.
    virtual Authorization authorization() const = 0;

    // Starts watching the adapter; stateChanged() follows with the first state.
    virtual void start() = 0;
    // Reports every advertisement seen from now on (discovered()) until stopScan(). The services are a hint: a radio
    // may report other devices too.
    virtual void startScan(const std::vector<QUuid>& services) = 0;
    virtual void stopScan() = 0;

    virtual void connectPeripheral(const QUuid& peripheral) = 0;
    // Ends a connection or a connection attempt; disconnected() follows for an established one.
    virtual void cancelConnection(const QUuid& peripheral) = 0;
    virtual void discoverServices(const QUuid& peripheral) = 0;
    virtual void discoverCharacteristics(const QUuid& peripheral, const QUuid& service) = 0;

    // The discovered services in the peripheral's order; empty before discovery.
    virtual std::vector<QUuid> services(const QUuid& peripheral) const = 0;
    // The discovered characteristics of the first service with that UUID; empty before their discovery.
    virtual std::vector<QUuid> characteristics(const QUuid& peripheral, const QUuid& service) const = 0;

    virtual void writeWithResponse(const QUuid& peripheral, const QUuid& service, const QUuid& characteristic,
                                   QByteArrayView value) = 0;
    virtual void read(const QUuid& peripheral, const QUuid& service, const QUuid& characteristic) = 0;
    virtual void setNotifying(const QUuid& peripheral, const QUuid& service, const QUuid& characteristic,
                              bool enabled) = 0;

    // How the peripheral appears in log lines.
    virtual QString description(const QUuid& peripheral) const = 0;

signals:
    void stateChanged();
    void discovered(const QUuid& peripheral, const SetupAdvertisement& advertisement);
    void connected(const QUuid& peripheral);
    // The error text is empty when the radio gave none.
    void failedToConnect(const QUuid& peripheral, const QString& error);
    void disconnected(const QUuid& peripheral, const QString& error);
    void servicesDiscovered(const QUuid& peripheral);
    void characteristicsDiscovered(const QUuid& peripheral, const QUuid& service);
    void notificationStateUpdated(const QUuid& peripheral, const QUuid& characteristic, const QString& error);
    void valueWritten(const QUuid& peripheral, const QUuid& characteristic, const QString& error);
    // A read's result or a notification.
    void valueUpdated(const QUuid& peripheral, const QUuid& characteristic, const QByteArray& value);

protected:
    explicit BluetoothRadio(QObject* parent = nullptr) : QObject(parent) {}
};
