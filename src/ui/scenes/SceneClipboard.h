#pragma once

#include "ui/scenes/ScenePasteCheck.h"

#include <QString>

#include <memory>
#include <optional>

class LightScene;
class QClipboard;

// Copying and pasting scenes through the desktop's clipboard, so that a scene travels between two lights and between
// two runs of the program. A copied scene is its stored JSON form under one MIME type of its kind; the clipboard
// holds nothing else then.
//
// Reading treats the clipboard as another program's input: the text is read only on a paste, refused above a size,
// decoded, and checked (ScenePasteCheck) before a scene is handed out. Main thread only.
class SceneClipboard final {
public:
    static const QString classicSceneType;
    static const QString scriptSceneType;

    // What the clipboard offers a light: a scene that may be pasted, or the reason why the scene of the light's kind
    // that it holds may not.
    struct Content {
        std::unique_ptr<LightScene> scene;
        QString refusal;
    };

    explicit SceneClipboard(QClipboard& clipboard);

    // Puts the scene on the clipboard; false, with the clipboard unchanged, when the scene has no JSON form.
    bool copy(const LightScene& scene) const;

    // Whether the clipboard offers a scene of the light's kind, judged by the type alone. Another program's payload
    // comes over whole once it is asked for, whatever its size, so it is read only when the user pastes.
    bool offersScene(bool useJavascriptScenes) const;

    // The scene of the light's kind (script scenes or classic scenes) on the clipboard; nothing when it holds none.
    std::optional<Content> sceneForLight(bool useJavascriptScenes,
                                         const ScenePasteCheck::ParameterConfigs& parameterConfigs) const;

private:
    QClipboard* m_clipboard;
};
