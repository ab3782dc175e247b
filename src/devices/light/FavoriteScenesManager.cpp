/*
 * Looks up a light's favourite scenes by serial number in its manager's scene services, once it is
 * clear that the light can have any.
 */
#include "devices/light/FavoriteScenesManager.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneServices.h"
#include "foundation/logging/Logger.h"

FavoriteScenesManager* FavoriteScenesManager::manager(LightDevice* device)
{
    MainThread::assertMainThread("FavoriteScenesManager::manager");
    // Leaves without a log line, unlike the missing serial number below, which is logged.
    if (!device || !device->supportsScenes()) {
        return nullptr;
    }
    if (!device->currentAccessoryInfo()) {
        public_os_log(LogCategory::General, LogLevel::Default,
                      QStringLiteral("Could not load FavoriteScenesManager, no serial"));
        return nullptr;
    }
    return device->manager().services().scenes.favoriteScenes().store(device->currentAccessoryInfo()->serialNumber(),
                                                                      device->useJavascriptScenes());
}
