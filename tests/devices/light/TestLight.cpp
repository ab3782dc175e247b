/*
 * Turns the capabilities a test picks into the product traits that the base class is built from.
 * The light also keeps the capabilities themselves, because its brightness limits are read from
 * them through overrides and not from the traits.
 */
#include "tests/devices/light/TestLight.h"

namespace {

CapabilityRule rule(bool on)
{
    return on ? CapabilityRule::always() : CapabilityRule{};
}

} // namespace

// The traits are needed for the base class, before m_capabilities exists; that works because
// traits() is static and reads only its argument.
TestLight::TestLight(DeviceManagement& manager, std::optional<NetService> service, Capabilities capabilities,
                     QObject* parent)
    : LightDevice(manager, std::move(service), traits(capabilities), parent), m_capabilities(capabilities)
{
}

TestLight::~TestLight() = default;

ProductTraits TestLight::traits(const Capabilities& capabilities)
{
    // Designated initialisers have to follow the order in which ProductTraits declares its
    // members.
    return ProductTraits{
        .className = "TestLight",
        .criticalFirmwareBuildNumber = capabilities.criticalFirmwareBuildNumber,
        .isAmbientLight = capabilities.isAmbientLight,
        .useJavascriptScenes = capabilities.useJavascriptScenes,
        .ignoreTemperature = capabilities.ignoreTemperature,
        .hasBattery = capabilities.hasBattery,
        .supportsFavourite1LEDSetting = capabilities.supportsFavourite1LEDSetting,
        .supportsFavourite2LEDSetting = capabilities.supportsFavourite2LEDSetting,
        .supportsScenes = rule(capabilities.supportsScenes),
        .fastSwitchesJavascriptScenes = rule(capabilities.fastSwitchesJavascriptScenes),
        .supportsWebSockets = rule(capabilities.supportsWebSockets),
        .supportsSetAccessoryInfo = rule(capabilities.supportsSetAccessoryInfo),
        .supportsRemoteControl = rule(capabilities.supportsRemoteControl),
        .supportsWifiLEDSetting = rule(capabilities.supportsWifiLEDSetting),
    };
}
