#pragma once

#include "bluetooth/radio/BluetoothRadio.h"
#include "tests/support/setuplight/SimulatedSetupLight.h"

#include <map>
#include <memory>

// A radio with simulated set-up lights in reach, for tests and benchmarks: the central's operations reach the lights
// and every outcome comes back queued on the event loop, as from a radio without latency. The adapter's state and
// authorization can be set; lights can be added, made to advertise again and disconnected. Every write is recorded.
class SimulatedSetupRadio final : public BluetoothRadio {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimulatedSetupRadio)

public:
    struct Write {
        QUuid peripheral;
        SimulatedSetupLight::ShortId characteristic;
        QByteArray value;
    };

    explicit SimulatedSetupRadio(QObject* parent = nullptr);
    ~SimulatedSetupRadio() override;

    // The adapter's state from the next start() on; while started, the change is reported at once.
    void setState(State state, Authorization authorization = Authorization::allowedAlways);
    SimulatedSetupLight& addLight(SimulatedSetupLight::Options options = {});
    SimulatedSetupLight& light(const QUuid& identifier) { return *m_lights.at(identifier).light; }
    void advertise(const QUuid& identifier);
    // The light drops the connection (out of reach, switched off).
    void disconnectLight(const QUuid& identifier);

    bool isScanning() const { return m_scanning; }
    bool isConnected(const QUuid& identifier) const { return m_lights.at(identifier).connected; }
    int startCount() const { return m_startCount; }
    const std::vector<Write>& writes() const { return m_writes; }
    // Delivers outcomes until none is waiting, also those the deliveries cause; false when it does not end.
    bool settle();

    State state() const override { return m_started ? m_state : State::unknown; }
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
        std::unique_ptr<SimulatedSetupLight> light;
        bool connected = false;
        bool servicesDiscovered = false;
        bool characteristicsDiscovered = false;
    };

    // Runs the outcome on the event loop, as a radio delivers it.
    void later(std::function<void()> outcome);
    Peripheral* connectedPeripheral(const QUuid& identifier);
    std::optional<SimulatedSetupLight::ShortId> shortId(const QUuid& peripheral, const QUuid& characteristic) const;
    void drop(const QUuid& identifier);

    State m_state = State::poweredOn;
    Authorization m_authorization = Authorization::allowedAlways;
    bool m_started = false;
    bool m_scanning = false;
    int m_startCount = 0;
    int m_pending = 0;
    std::map<QUuid, Peripheral> m_lights;
    std::vector<Write> m_writes;
};
