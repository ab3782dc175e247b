/*
 * Connects the scene scripts and the favourites to the lights for the lifetime of one object. The
 * constructor hands over the script library as generator and installs two factories that make
 * stores per serial number; the destructor takes all three out again. The factories keep
 * references to the defaults and the notification center, so both must outlive this object.
 */
#include "scenes/services/SceneServices.h"

#include "devices/light/LightSceneServices.h"
#include "foundation/config/ProgramConfiguration.h"
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"
#include "scenes/favorites/FavoriteColorsStore.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/scripts/SceneScriptLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

SceneServices::SceneServices(LightSceneServices& lightScenes, Clock& clock, UserDefaults& defaults,
                             NotificationCenter& notificationCenter, const ProgramConfiguration& configuration,
                             const QString& shippedScenesFolder, const QString& userScenesFolder,
                             const QString& dataFolder)
    : m_lightScenes(lightScenes), m_aiSceneConnector(std::make_unique<ArtificialIntelligenceSceneConnector>(
                                      ArtificialIntelligenceSceneConnector::endpoints(configuration), dataFolder,
                                      configuration.required(&ProgramConfiguration::aiCredentialsPassword), clock))
{
    auto library =
        std::make_unique<SceneScriptLibrary>(SceneScriptFolders::find(shippedScenesFolder, userScenesFolder), clock);
    // Noted before the move, which leaves the local pointer empty. From the next line on the
    // library belongs to the lights' services, and this pointer only borrows it.
    m_library = library.get();
    m_lightScenes.setGenerator(std::move(library));
    // A local copy lets the factory capture the library's pointer by value instead of capturing
    // this object.
    SceneScriptLibrary* scripts = m_library;
    m_lightScenes.favoriteScenes().setFactory(
        [&defaults, &notificationCenter, scripts](const QString& serialNumber, bool useJavascriptScenes) {
            return std::make_unique<FavoriteScenesStore>(serialNumber, useJavascriptScenes, defaults,
                                                         notificationCenter, *scripts);
        });
    m_lightScenes.favoriteColors().setFactory([&defaults, &notificationCenter](const QString& serialNumber) {
        return std::make_unique<FavoriteColorsStore>(serialNumber, defaults, notificationCenter);
    });
}

SceneServices::~SceneServices()
{
    // The factories go before the generator because the one for favourite scenes dereferences the
    // library, which must not be used once its owner lets it go.
    m_lightScenes.favoriteColors().setFactory({});
    m_lightScenes.favoriteScenes().setFactory({});
    m_lightScenes.setGenerator(nullptr);
}

QString SceneServices::shippedScenesFolder()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder :
         {QStringLiteral("javascript-scenes"), QStringLiteral("../share/lumidock/javascript-scenes")}) {
        if (QFileInfo(programFolder.filePath(folder)).isDir()) {
            // Cleaning resolves the "..": a program in /usr/bin gets a path under /usr/share. The
            // order of the list decides when both folders exist.
            return QDir::cleanPath(programFolder.filePath(folder));
        }
    }
    // A null string tells the caller that neither folder exists.
    return QString();
}
