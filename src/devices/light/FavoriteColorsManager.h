#pragma once

#include "devices/light/LightStoreRegistry.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class LightDevice;

// A light's favourite colours, one store per serial number, provided by the scenes layer; the interface edits them
// through this interface only.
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

    // The serial number of the light whose colours these are.
    virtual const QString& device() const = 0;
    // The list loads on its first use, or here.
    virtual void loadColorsIfNeeded() = 0;
    virtual int colorsCount() = 0;
    // The favourite colour at the index, or nothing out of range.
    virtual std::optional<QColor> color(int index) = 0;
    // Every favourite colour in the user's order, loading the store first when it has not been loaded.
    virtual QList<QColor> colors() = 0;
    virtual void append(const QColor& colour) = 0;
    // An index outside the list changes nothing.
    virtual void removeColor(int index) = 0;
    // The colour ends at position to; indexes outside the list change nothing.
    virtual void moveColor(int from, int to) = 0;
};
