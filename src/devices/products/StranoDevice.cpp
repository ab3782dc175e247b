#include "devices/products/StranoDevice.h"

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/products/ProductRules.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightvalues/LightScene.h"

namespace {

// The colour a strip shows when it leaves a scene and no other colour is known.
const QColor defaultColour = QColor::fromRgb(32, 76, 254);

} // namespace

QString StranoDevice::typeName() const
{
    return tr("Strano");
}

QString StranoDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Strano");
}

bool StranoDevice::isAmbientLight() const
{
    return true;
}

bool StranoDevice::ignoreTemperature() const
{
    return true;
}

bool StranoDevice::supportsSetAccessoryInfo() const
{
    return true;
}

bool StranoDevice::supportsScenes() const
{
    return runsFirmwareBuildAtLeast(*this, 229);
}

double StranoDevice::minimumBrightness() const
{
    if (supportsScenes()) {
        return Preferences::doubleValue(DefaultsKey::enforcedBrightnessMinimumStrano);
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

void StranoDevice::ensureColorMode(const std::optional<QColor>& colour)
{
    LightValues* values = currentLightValues();
    if (values == nullptr || values->scene() == nullptr) {
        return;
    }
    values->setScene(nullptr);
    setPreventUpload(false);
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
    if (scene == nullptr || (values != nullptr && values->scene() != nullptr && values->scene()->id() == scene->id())) {
        return;
    }
    setScene(std::move(scene));
}
