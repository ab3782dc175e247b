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
    auto data = std::make_unique<QMimeData>();
    data->setData(scene.isJavascriptScene() ? scriptSceneType : classicSceneType, JsonCoding::dump(*json));
    m_clipboard->setMimeData(data.release());
    return true;
}

std::optional<SceneClipboard::Content>
SceneClipboard::sceneForLight(bool useJavascriptScenes, const ScenePasteCheck::ParameterConfigs& parameterConfigs) const
{
    const QString operation = QStringLiteral("sceneFromPasteboard()");
    const QMimeData* data = m_clipboard->mimeData();
    const QString type = useJavascriptScenes ? scriptSceneType : classicSceneType;
    if (data == nullptr || !data->hasFormat(type)) {
        return std::nullopt;
    }
    const QByteArray payload = data->data(type);
    if (payload.size() > ScenePasteCheck::maximumPayloadBytes) {
        LD_LOG(Error, UserInterface,
               QStringLiteral("%1 refused a scene of %2 bytes").arg(operation).arg(payload.size()));
        return Content{nullptr, QCoreApplication::translate("SceneClipboard", "The copied scene is too large.")};
    }
    const std::optional<Json> json = JsonCoding::parse(payload);
    if (!json) {
        return std::nullopt;
    }
    Decoded<LightScene> decoded = LightScene::fromJson(*json);
    if (!decoded) {
        return std::nullopt;
    }
    std::unique_ptr<LightScene> scene = decoded.take();
    if (scene->isJavascriptScene() != useJavascriptScenes || (!useJavascriptScenes && scene->isEmpty())) {
        return std::nullopt;
    }
    if (const std::optional<QString> refusal = ScenePasteCheck::refusal(*scene, parameterConfigs)) {
        LD_LOG(Error, UserInterface, QStringLiteral("%1 refused a scene: %2").arg(operation, *refusal));
        return Content{nullptr, *refusal};
    }
    return Content{std::move(scene), {}};
}
