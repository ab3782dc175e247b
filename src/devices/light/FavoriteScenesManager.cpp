#include "devices/light/FavoriteScenesManager.h"

#include "devices/light/LightDevice.h"
#include "foundation/logging/Logger.h"

FavoriteScenesManager::Registry& FavoriteScenesManager::registry()
{
    static Registry stores;
    return stores;
}

FavoriteScenesManager* FavoriteScenesManager::manager(LightDevice* device)
{
    MainThread::assertMainThread("FavoriteScenesManager::manager");
    if (!device || !device->supportsScenes()) {
        return nullptr;
    }
    if (!device->currentAccessoryInfo()) {
        LD_LOG(Error, General, QStringLiteral("Could not load FavoriteScenesManager, no serial"));
        return nullptr;
    }
    return registry().store(device->currentAccessoryInfo()->serialNumber(), device->useJavascriptScenes());
}
