#include "scenes/services/SceneServices.h"

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/SceneGenerator.h"
#include "scenes/favorites/FavoriteColorsStore.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/scripts/SceneScriptLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

SceneServices::SceneServices(Clock& clock, UserDefaults& defaults, NotificationCenter& notificationCenter,
                             const QString& shippedScenesFolder, const QString& userScenesFolder)
{
    auto library =
        std::make_unique<SceneScriptLibrary>(SceneScriptFolders::find(shippedScenesFolder, userScenesFolder), clock);
    m_library = library.get();
    SceneGenerator::setShared(std::move(library));
    SceneScriptLibrary* scripts = m_library;
    FavoriteScenesManager::registry().setFactory(
        [&defaults, &notificationCenter, scripts](const QString& serialNumber, bool useJavascriptScenes) {
            return std::make_unique<FavoriteScenesStore>(serialNumber, useJavascriptScenes, defaults,
                                                         notificationCenter, *scripts);
        });
    FavoriteColorsManager::registry().setFactory([&defaults, &notificationCenter](const QString& serialNumber) {
        return std::make_unique<FavoriteColorsStore>(serialNumber, defaults, notificationCenter);
    });
}

SceneServices::~SceneServices()
{
    FavoriteColorsManager::registry().setFactory({});
    FavoriteScenesManager::registry().setFactory({});
    SceneGenerator::setShared(nullptr);
}

QString SceneServices::shippedScenesFolder()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder :
         {QStringLiteral("javascript-scenes"), QStringLiteral("../share/lumidock/javascript-scenes")}) {
        if (QFileInfo(programFolder.filePath(folder)).isDir()) {
            return QDir::cleanPath(programFolder.filePath(folder));
        }
    }
    return QString();
}
