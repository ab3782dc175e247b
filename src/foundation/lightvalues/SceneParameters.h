#pragma once

#include "foundation/lightvalues/DecodableResponseError.h"
#include "foundation/lightvalues/SceneValue.h"

#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>

// The parameters of a script scene: "scene" names the script, every other key is one of the script's parameters.
using SceneParameters = std::map<QString, SceneValue>;
// Absent for a classic scene.
using OptionalSceneParameters = std::optional<SceneParameters>;

// The keys reserved inside a script scene's parameters, beside the names of the script's own parameters: "scene"
// names the script.
enum class AdditionalSceneParameterKey { scene };
QString additionalSceneParameterKeyName(AdditionalSceneParameterKey key);
// Exactly the reserved keys' names.
std::optional<AdditionalSceneParameterKey> additionalSceneParameterKeyFromName(const QString& name);

// The parameters of a script scene whose every parameter is at the script's default: {"scene": identifier}.
SceneParameters sceneParametersForIdentifier(const QString& identifier);

// The script identifier: the "scene" entry when it is a text.
std::optional<QString> sceneID(const SceneParameters& parameters);

// Nothing when the parameters may belong to a scene, else the error naming the rejected key. For now a scene's
// parameters need a text under "scene"; the checks of the script's own parameter descriptions join here.
std::optional<DecodableResponseError> validateSceneParameters(const SceneParameters& parameters);

// The parameters as plain values for a scene script (no boxes anywhere inside).
QVariantMap parametersForJavascript(const SceneParameters& parameters);

// Each value copied on its own (SceneValue::copy()).
SceneParameters copySceneParameters(const SceneParameters& parameters);

// The parameters as compact JSON text for log lines; a value that cannot be written shows as null.
QString describeSceneParameters(const SceneParameters& parameters);
