/*
 * Holds the stateless helpers around the stored favourites: posting the change, reading a shipped
 * JSON array and reading a list of texts from the user defaults. Broken shipped data ends the
 * program, while unusable user data comes back as nothing, so that the caller can fall back.
 */
#include "scenes/favorites/FavoritesStorage.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QFile>

#include <mutex>

// Resources compiled into a static library register only when asked to, from outside any namespace.
static void registerFavoritesResources()
{
    Q_INIT_RESOURCE(Favorites);
}

void FavoritesStorage::postDidChange(NotificationCenter& notificationCenter, const QString& serialNumber)
{
    notificationCenter.post(favoritesDidChange, nullptr, {{serialNumberKey, serialNumber}});
}

Json FavoritesStorage::defaultArray(const QString& fileName)
{
    // Registration has to precede the first access to a ":/" path, or the file would not be found;
    // the flag limits it to one run.
    static std::once_flag registered;
    std::call_once(registered, registerFavoritesResources);
    QFile file(QStringLiteral(":/") + fileName);
    if (!file.exists()) {
        qFatal("could not find default scene file");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("could not load data from default scene file");
    }
    const std::optional<Json> json = JsonCoding::parse(file.readAll());
    if (!json || !json->is_array()) {
        qFatal("could not decode scene JSON");
    }
    return *json;
}

std::optional<QStringList> FavoritesStorage::storedTexts(const UserDefaults& defaults, const QString& key)
{
    if (!defaults.contains(key)) {
        return std::nullopt;
    }
    // The settings file keeps a list of one text as that text, and a list of none as no value.
    const QVariant stored = defaults.value(key);
    if (!stored.isValid()) {
        return QStringList();
    }
    if (stored.typeId() == QMetaType::QString) {
        return QStringList{stored.toString()};
    }
    // Both list types are accepted, since a list may come back either as texts or as general
    // values.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList texts;
    for (const QVariant& element : stored.toList()) {
        if (element.typeId() != QMetaType::QString) {
            // One element that is no text rejects the whole list, rather than returning a
            // shortened one that looks complete.
            return std::nullopt;
        }
        texts.append(element.toString());
    }
    return texts;
}
