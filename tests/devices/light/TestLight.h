#pragma once

#include "devices/light/LightDevice.h"

#include <QList>

struct TestLightCapabilities {
    bool hasBattery = false;
    bool supportsSetAccessoryInfo = false;
    bool supportsRemoteControl = false;
    bool supportsWebSockets = false;
    bool supportsScenes = false;
    bool useJavascriptScenes = false;
    bool fastSwitchesJavascriptScenes = false;
    bool ignoreTemperature = false;
    double maximumBrightness = 100.0;
    std::optional<double> minimumBrightness = std::nullopt; // else the user's minimum, as for a real light
    bool isAmbientLight = false;
    bool supportsWifiLEDSetting = false;
    bool supportsFavourite1LEDSetting = false;
    bool supportsFavourite2LEDSetting = false;
    int criticalFirmwareBuildNumber = 0;
};

// A light whose class constants a test chooses, standing in for the products; it records the calls of the
// product-class hooks.
class TestLight final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestLight)

public:
    using Capabilities = TestLightCapabilities;

    TestLight(DeviceManagement& manager, std::optional<NetService> service, Capabilities capabilities = {},
              QObject* parent = nullptr);

    // The product traits that give a light these capabilities.
    static ProductTraits traits(const Capabilities& capabilities);
    ~TestLight() override;

    double maximumBrightness() const override { return m_capabilities.maximumBrightness; }
    double minimumBrightness() const override
    {
        return m_capabilities.minimumBrightness.value_or(LightDevice::minimumBrightness());
    }

    void updateApiForbidden(bool forbidden) override { apiForbiddenCalls.append(forbidden); }
    void willChangeCurrentLightValues(const LightValues& values) override
    {
        willChangeBrightnesses.append(values.brightness());
    }

    QList<bool> apiForbiddenCalls;
    QList<double> willChangeBrightnesses;

private:
    Capabilities m_capabilities;
};
