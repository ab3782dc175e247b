/*
 * Turns a scene into clipboard data and back. Copying stores the scene's JSON under the type of
 * its kind. Pasting runs through type, size, parsing, decoding, kind and ScenePasteCheck in that
 * order, and the first step that fails ends it. Without the expected type the result is empty; a
 * later failure gives a Content with a null scene and a text for the user.
 */
#include "ui/scenes/SceneClipboard.h"

#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/logging/Logger.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>

const QString SceneClipboard::classicSceneType = QStringLiteral("application/x-com.trandel.Lumidock.scene.legacy");
const QString SceneClipboard::scriptSceneType = QStringLiteral("application/x-com.trandel.Lumidock.scene.js");

SceneClipboard::SceneClipboard(QClipboard& clipboard) : m_clipboard(&clipboard) {}

bool SceneClipboard::copy(const LightScene& scene) const
{
    const std::optional<Json> json = scene.toJson();
    if (!json) {
        return false;
    }
    // QClipboard takes ownership of the data it is given, so the unique_ptr holds it only until
    // release() hands it over.
    auto data = std::make_unique<QMimeData>();
    data->setData(scene.isJavascriptScene() ? scriptSceneType : classicSceneType, JsonCoding::dump(*json));
    m_clipboard->setMimeData(data.release());
    return true;
}

bool SceneClipboard::offersScene(bool useJavascriptScenes) const
{
    const QMimeData* data = m_clipboard->mimeData();
    return data != nullptr && data->hasFormat(useJavascriptScenes ? scriptSceneType : classicSceneType);
}

std::optional<SceneClipboard::Content>
SceneClipboard::sceneForLight(bool useJavascriptScenes, const ScenePasteCheck::ParameterConfigs& parameterConfigs) const
{
    const QString operation = QStringLiteral("sceneFromPasteboard()");
    if (!offersScene(useJavascriptScenes)) {
        return std::nullopt;
    }
    // The pointer needs no test here, as offersScene() has just found it non-null and holding this
    // type.
    const QByteArray payload = m_clipboard->mimeData()->data(useJavascriptScenes ? scriptSceneType : classicSceneType);
    // Measured before parsing, so an oversized payload costs no decoding; one of exactly the
    // maximum size still passes.
    if (payload.size() > ScenePasteCheck::maximumPayloadBytes) {
        LD_LOG(Error, UserInterface,
               QStringLiteral("%1 refused a scene of %2 bytes").arg(operation).arg(payload.size()));
        return Content{nullptr, QCoreApplication::translate("SceneClipboard", "The copied scene is too large.")};
    }
    // The type promised a scene of the light's kind; anything else under it cannot be pasted, and the user hears why.
    const QString unreadable = QCoreApplication::translate("SceneClipboard", "The copied scene cannot be read.");
    const std::optional<Json> json = JsonCoding::parse(payload);
    // Text that is not JSON becomes a DecodeError too, so it leaves by the same branch as JSON
    // that is not a scene.
    Decoded<LightScene> decoded = json ? LightScene::fromJson(*json) : Decoded<LightScene>(DecodeError{});
    if (!decoded) {
        LD_LOG(Error, UserInterface, QStringLiteral("%1 refused a scene that does not read").arg(operation));
        return Content{nullptr, unreadable};
    }
    std::unique_ptr<LightScene> scene = decoded.take();
    // The type is only a label set by whoever filled the clipboard, so the decoded scene is asked
    // for its kind as well. An empty classic scene is refused here, while an empty script scene
    // goes on to the next check.
    if (scene->isJavascriptScene() != useJavascriptScenes || (!useJavascriptScenes && scene->isEmpty())) {
        LD_LOG(Error, UserInterface, QStringLiteral("%1 refused a scene of another kind").arg(operation));
        return Content{nullptr, unreadable};
    }
    if (const std::optional<QString> refusal = ScenePasteCheck::refusal(*scene, parameterConfigs)) {
        LD_LOG(Error, UserInterface, QStringLiteral("%1 refused a scene: %2").arg(operation, *refusal));
        return Content{nullptr, *refusal};
    }
    return Content{std::move(scene), {}};
}
