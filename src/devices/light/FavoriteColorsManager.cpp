#include "devices/light/FavoriteColorsManager.h"

#include "devices/light/LightDevice.h"
#include "foundation/logging/Logger.h"

FavoriteColorsManager::Registry& FavoriteColorsManager::registry()
{
    static Registry stores;
    return stores;
}

FavoriteColorsManager* FavoriteColorsManager::manager(LightDevice* device)
{
    MainThread::assertMainThread("FavoriteColorsManager::manager");
    if (!device || !device->currentAccessoryInfo()) {
        LD_LOG(Error, General, QStringLiteral("Could not load FavoriteColorsManager, no serial"));
        return nullptr;
    }
    return registry().store(device->currentAccessoryInfo()->serialNumber());
}
