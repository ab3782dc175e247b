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

// A light whose class constants a test chooses, standing in for the product classes; it records the calls of the
// product-class hooks.
class TestLight final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestLight)

public:
    using Capabilities = TestLightCapabilities;

    TestLight(DeviceManagement& manager, std::optional<NetService> service, Capabilities capabilities = {},
              QObject* parent = nullptr);
    ~TestLight() override;

    bool hasBattery() const override { return m_capabilities.hasBattery; }
    bool supportsSetAccessoryInfo() const override { return m_capabilities.supportsSetAccessoryInfo; }
    bool supportsRemoteControl() const override { return m_capabilities.supportsRemoteControl; }
    bool supportsWebSockets() const override { return m_capabilities.supportsWebSockets; }
    bool supportsScenes() const override { return m_capabilities.supportsScenes; }
    bool useJavascriptScenes() const override { return m_capabilities.useJavascriptScenes; }
    bool fastSwitchesJavascriptScenes() const override { return m_capabilities.fastSwitchesJavascriptScenes; }
    bool ignoreTemperature() const override { return m_capabilities.ignoreTemperature; }
    double maximumBrightness() const override { return m_capabilities.maximumBrightness; }
    int criticalFirmwareBuildNumber() const override { return m_capabilities.criticalFirmwareBuildNumber; }
    double minimumBrightness() const override
    {
        return m_capabilities.minimumBrightness.value_or(LightDevice::minimumBrightness());
    }
    bool isAmbientLight() const override { return m_capabilities.isAmbientLight; }
    bool supportsWifiLEDSetting() const override { return m_capabilities.supportsWifiLEDSetting; }
    bool supportsFavourite1LEDSetting() const override { return m_capabilities.supportsFavourite1LEDSetting; }
    bool supportsFavourite2LEDSetting() const override { return m_capabilities.supportsFavourite2LEDSetting; }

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
