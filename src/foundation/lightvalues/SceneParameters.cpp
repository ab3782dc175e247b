/*
 * Builds, checks and converts the key-to-value map of a script scene. Building, lookup and
 * validation share one cached key string, so they agree on its spelling. Validation rests on the
 * lookup, and the conversions walk the map and leave each value to its own box.
 */
#include "foundation/lightvalues/SceneParameters.h"

namespace {

const QString& sceneKey()
{
    // Built on first use; a function-local static is initialised once even when several threads
    // arrive together.
    static const QString key = additionalSceneParameterKeyName(AdditionalSceneParameterKey::scene);
    return key;
}

} // namespace

QString additionalSceneParameterKeyName(AdditionalSceneParameterKey key)
{
    switch (key) {
    case AdditionalSceneParameterKey::scene:
        break;
    }
    return QStringLiteral("scene");
}

std::optional<AdditionalSceneParameterKey> additionalSceneParameterKeyFromName(const QString& name)
{
    if (name == sceneKey()) {
        return AdditionalSceneParameterKey::scene;
    }
    return std::nullopt;
}

SceneParameters sceneParametersForIdentifier(const QString& identifier)
{
    SceneParameters parameters;
    parameters.emplace(sceneKey(), SceneValue(Json(JsonCoding::toStdString(identifier))));
    return parameters;
}

std::optional<QString> sceneID(const SceneParameters& parameters)
{
    const auto found = parameters.find(sceneKey());
    // The type test must come before get_ref below, which throws when the JSON value is not a
    // string.
    if (found == parameters.end() || !found->second.value().is_string()) {
        return std::nullopt;
    }
    return JsonCoding::toQString(found->second.value().get_ref<const std::string&>());
}

std::optional<DecodableResponseError> validateSceneParameters(const SceneParameters& parameters)
{
    // Only presence and type count here: an empty text under the key still passes.
    if (parameters.empty() || !sceneID(parameters)) {
        return DecodableResponseError::invalidSceneParameters(sceneKey());
    }
    return std::nullopt;
}

QVariantMap parametersForJavascript(const SceneParameters& parameters)
{
    QVariantMap plain;
    for (const auto& [key, value] : parameters) {
        plain.insert(key, value.unwrappedValue());
    }
    return plain;
}

SceneParameters copySceneParameters(const SceneParameters& parameters)
{
    SceneParameters copied;
    for (const auto& [key, value] : parameters) {
        // A value that cannot be written turns into null but keeps its key, so the copy has the
        // same keys as the source.
        copied.emplace(key, value.copy());
    }
    return copied;
}

QString describeSceneParameters(const SceneParameters& parameters)
{
    Json object = Json::object();
    for (const auto& [key, value] : parameters) {
        object[JsonCoding::toStdString(key)] = value.toJson().value_or(Json(nullptr));
    }
    return QString::fromUtf8(JsonCoding::dump(object));
}
