#pragma once

#include "devices/light/LightStoreRegistry.h"

#include <QColor>
#include <QList>

#include <optional>

class LightDevice;

// A light's favourite colours, one store per serial number, provided by the scenes layer.
class FavoriteColorsManager {
public:
    using Registry = LightStoreRegistry<FavoriteColorsManager>;

    FavoriteColorsManager() = default;
    virtual ~FavoriteColorsManager() = default;
    FavoriteColorsManager(const FavoriteColorsManager&) = delete;
    FavoriteColorsManager& operator=(const FavoriteColorsManager&) = delete;
    FavoriteColorsManager(FavoriteColorsManager&&) = delete;
    FavoriteColorsManager& operator=(FavoriteColorsManager&&) = delete;

    // The light's store, from the registry of its manager's scene services (a factory of the serial number);
    // nothing before its serial number is known (logged). Main thread only.
    static FavoriteColorsManager* manager(LightDevice* device);

    // The favourite colour at the index, or nothing out of range.
    virtual std::optional<QColor> color(int index) = 0;
    // Every favourite colour in the user's order, loading the store first when it has not been loaded.
    virtual QList<QColor> colors() = 0;
};
