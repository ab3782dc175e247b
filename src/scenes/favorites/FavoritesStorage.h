#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>
#include <QStringList>

#include <optional>

class NotificationCenter;
class UserDefaults;

// What both favourites stores share: the shipped default favourites, the change notification and the reading of
// stored lists of texts.
class FavoritesStorage final {
public:
    FavoritesStorage() = delete;

    // "favoriteColorsDidChange": both stores post it, the scenes store under this same text. No object (the
    // notification centre carries objects only); the user info holds the light's serial number under serialNumberKey.
    static constexpr QLatin1String favoritesDidChange{"favoriteColorsDidChange"};
    static constexpr QLatin1String serialNumberKey{"serialNumber"};
    static void postDidChange(NotificationCenter& notificationCenter, const QString& serialNumber);

    // The shipped JSON array of that name ("DefaultFavoriteScenes.json", "DefaultFavoriteColors.json"). The
    // resources are part of the program: a missing or unreadable one ends it.
    static Json defaultArray(const QString& fileName);

    // The list of texts stored under the key; nothing when the key holds no value or anything but texts.
    static std::optional<QStringList> storedTexts(const UserDefaults& defaults, const QString& key);
};
