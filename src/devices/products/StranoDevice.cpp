/*
 * Adds scene handling to the common light: reported scenes are stored as favourites, and the strip
 * is moved between showing a colour and playing a scene. The brightness minimum, the favourites
 * and the scene control depend on supportsScenes(), while the two ensure methods look at the
 * current light values and return early when there is nothing to switch.
 */
#include "devices/products/StranoDevice.h"

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightvalues/LightScene.h"

namespace {

// The colour a strip shows when it leaves a scene and no other colour is known.
const QColor defaultColour = QColor::fromRgb(32, 76, 254);

} // namespace

StranoDevice::StranoDevice(DeviceManagement& manager, std::optional<NetService> bonjourService,
                           const ProductTraits& traits, QObject* parent)
    : LightDevice(manager, std::move(bonjourService), traits, parent)
{
}

StranoDevice::StranoDevice(DeviceManagement& manager, std::shared_ptr<USBDevice> usbDevice, const ProductTraits& traits,
                           QObject* parent)
    : LightDevice(manager, std::move(usbDevice), traits, parent)
{
}

StranoDevice::~StranoDevice() = default;

double StranoDevice::minimumBrightness() const
{
    if (supportsScenes()) {
        return preferences().doubleValue(DefaultsKey::enforcedBrightnessMinimumStrano);
    }
    return LightDevice::minimumBrightness();
}

void StranoDevice::willChangeCurrentLightValues(const LightValues& values)
{
    if (!supportsScenes() || values.scene() == nullptr) {
        return;
    }
    if (FavoriteScenesManager* favourites = FavoriteScenesManager::manager(this)) {
        favourites->saveOrAppend(*values.scene());
    }
}

LightSceneControl* StranoDevice::sceneControl()
{
    return supportsScenes() ? this : nullptr;
}

void StranoDevice::ensureColorMode(const std::optional<QColor>& colour)
{
    const LightValues* values = currentLightValues();
    if (values == nullptr || values->scene() == nullptr) {
        return;
    }
    leaveScene();
    // The colour is chosen in order: the caller's, then favourite colour 0, then the default.
    std::optional<QColor> shown = colour;
    if (!shown.has_value()) {
        if (FavoriteColorsManager* favourites = FavoriteColorsManager::manager(this)) {
            shown = favourites->color(0);
        }
    }
    setHueSaturationBasedColor(shown.value_or(defaultColour), true);
}

void StranoDevice::ensureSceneMode(std::unique_ptr<LightScene> scene)
{
    const LightValues* values = currentLightValues();
    // Scenes are compared by id, so the one already playing is not set again. While no light
    // values are known, any scene that is not null goes through.
    if (scene == nullptr || (values != nullptr && values->scene() != nullptr && values->scene()->id() == scene->id())) {
        return;
    }
    setScene(std::move(scene));
}
