/*
 * Finds a light's favourite colours by the serial number in its accessory info, asking the
 * registry held by the scene services of the light's own manager.
 */
#include "devices/light/FavoriteColorsManager.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneServices.h"
#include "foundation/logging/Logger.h"

FavoriteColorsManager* FavoriteColorsManager::manager(LightDevice* device)
{
    MainThread::assertMainThread("FavoriteColorsManager::manager");
    if (!device || !device->currentAccessoryInfo()) {
        // A null light ends here as well, so the line does not prove that a light was present.
        public_os_log(LogCategory::General, LogLevel::Default,
                      QStringLiteral("Could not load FavoriteColorsManager, no serial"));
        return nullptr;
    }
    return device->manager().services().scenes.favoriteColors().store(device->currentAccessoryInfo()->serialNumber());
}
