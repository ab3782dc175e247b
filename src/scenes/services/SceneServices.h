#pragma once

#include <QString>

#include <memory>

class ArtificialIntelligenceSceneConnector;
class Clock;
class LightSceneServices;
class NotificationCenter;
struct ProgramConfiguration;
class SceneScriptLibrary;
class UserDefaults;

// The scenes layer's part of the program: while it lives, the lights render their script scenes with the scene
// script library and keep their favourite scenes and colours in stores over the user defaults, and the AI palette
// service's client is at hand for the scene editor. Made at launch on the main thread, before the device manager,
// and ended after it.
class SceneServices final {
public:
    // Installs the library and the stores into the lights' scene services, which outlive this object. The AI
    // palette service's addresses and password come from the configuration, its credentials file from the data
    // folder.
    SceneServices(LightSceneServices& lightScenes, Clock& clock, UserDefaults& defaults,
                  NotificationCenter& notificationCenter, const ProgramConfiguration& configuration,
                  const QString& shippedScenesFolder, const QString& userScenesFolder, const QString& dataFolder);
    ~SceneServices();
    SceneServices(const SceneServices&) = delete;
    SceneServices& operator=(const SceneServices&) = delete;
    SceneServices(SceneServices&&) = delete;
    SceneServices& operator=(SceneServices&&) = delete;

    // The program's own scene scripts: "javascript-scenes" beside the program (a build folder), else in its
    // installed share folder.
    static QString shippedScenesFolder();

    SceneScriptLibrary& library() { return *m_library; }
    ArtificialIntelligenceSceneConnector& aiSceneConnector() { return *m_aiSceneConnector; }

private:
    LightSceneServices& m_lightScenes;
    // Owned by the lights' scene services.
    SceneScriptLibrary* m_library;
    std::unique_ptr<ArtificialIntelligenceSceneConnector> m_aiSceneConnector;
};
