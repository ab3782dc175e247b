#pragma once

#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneControl.h"

#include <QColor>

#include <memory>
#include <optional>

// The Strano LED strips and the base of their family (its rows' traits say which strip). While it plays scenes it
// keeps every scene it reports among its favourites, uses the strips' own minimum brightness and answers its scene
// control.
class StranoDevice : public LightDevice, public LightSceneControl {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StranoDevice)

public:
    StranoDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, const ProductTraits& traits,
                 QObject* parent = nullptr);
    StranoDevice(DeviceManagement& manager, std::shared_ptr<USBDevice> usbDevice, const ProductTraits& traits,
                 QObject* parent = nullptr);
    ~StranoDevice() override;

    // With scenes the user-defaults double "enforcedBrightnessMinimumStrano", else the base value; read at every
    // access.
    double minimumBrightness() const override;
    // A scene the strip reports playing (also one started elsewhere) becomes or updates a favourite.
    void willChangeCurrentLightValues(const LightValues& values) override;

    // Itself while it plays scenes.
    LightSceneControl* sceneControl() override;
    // The product's default colour is the strips' blue.
    void ensureColorMode(const std::optional<QColor>& colour) override;
    void ensureSceneMode(std::unique_ptr<LightScene> scene) override;
};
