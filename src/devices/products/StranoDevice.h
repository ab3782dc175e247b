#pragma once

#include "devices/light/LightDevice.h"

#include <QColor>

#include <memory>
#include <optional>

// The Strano LED strips and the base of their family (its rows' traits say which strip). While it plays scenes it
// keeps every scene it reports among its favourites and uses the strips' own minimum brightness.
class StranoDevice : public LightDevice {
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

    // Leaves a running scene and shows a colour: the given one, else the light's first favourite colour, else the
    // strips' default blue. Nothing while no scene runs.
    virtual void ensureColorMode(const std::optional<QColor>& colour);
    // Shows the scene unless a scene with its id already runs.
    virtual void ensureSceneMode(std::unique_ptr<LightScene> scene);
};
