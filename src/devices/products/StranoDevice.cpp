#include "StranoDevice.h"

#include "FavoriteScenesManager.h"
#include "Preferences.h"
#include "ProductRules.h"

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
