#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The renderer of script scenes: a light that plays script scenes has the request body of a scene rendered by the
// scene's script. The scenes layer provides the real one (see LightSceneServices).
class SceneGenerator {
public:
    // What the light asks the script for.
    struct SceneRequestInfo {
        QString identifier; // the scene's id
        QString sceneName;
        int ledCount = 0;
        bool lightOn = false;
        bool toggleOnly = false;
        double brightness = 0.0;
        bool brightnessOnly = false;
        bool sceneNameOnly = false;
        QVariantMap parameters;
    };
    using Completion = std::function<void(const std::optional<QByteArray>& body)>;

    SceneGenerator() = default;
    virtual ~SceneGenerator() = default;
    SceneGenerator(const SceneGenerator&) = delete;
    SceneGenerator& operator=(const SceneGenerator&) = delete;
    SceneGenerator(SceneGenerator&&) = delete;
    SceneGenerator& operator=(SceneGenerator&&) = delete;

    // The identifiers of the loaded scene scripts, in load order.
    virtual QStringList sceneScriptIdentifiers() const = 0;
    // Renders the request body with the script of that identifier, off the main thread (the script chooses on/off
    // only, brightness only, scene name only or the full scene from the info); the completion runs later on the
    // main thread with the body, or with nothing when the script produced none.
    virtual void generateSceneRequest(const QString& scriptIdentifier, const SceneRequestInfo& info,
                                      Completion completion) = 0;
};
