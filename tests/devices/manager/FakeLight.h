#pragma once

#include "devices/light/LightDevice.h"

#include <QString>

// A light that never talks to the network: its service is not resolved, its initialisation chain does nothing, and
// its update cycle only counts the calls and answers what the test set. The test plays its reports.
class FakeLight final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeLight)

public:
    FakeLight(DeviceManagement& manager, const QString& name, QObject* parent = nullptr);
    ~FakeLight() override;

    // Adopts an accessory info with the serial number, as a reply would: the first one reports the light's
    // initialisation to its manager.
    void receiveAccessoryInfo(const QString& serialNumber, const QString& extraJson = {});
    // Gives the light working light values, on or off.
    void setLightValues(bool on);

    void initializeDevice(int retry, std::function<void()> completionHandler) override;
    bool sendDataToDevicesIfNeeded() override;
    void receiveDataFromDevicesIfNeeded() override;

    bool sendResult = false;
    int sendCalls = 0;
    int pollCalls = 0;
};
