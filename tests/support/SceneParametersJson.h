#pragma once

#include "foundation/lightvalues/SceneParameters.h"

// Scene parameters written as the text of a JSON object, each member boxed as it is.
inline SceneParameters sceneParametersFromJson(const char* json)
{
    SceneParameters map;
    const Json object = *JsonCoding::parse(QByteArray(json));
    for (auto it = object.begin(); it != object.end(); ++it) {
        map.emplace(JsonCoding::toQString(it.key()), SceneValue(it.value()));
    }
    return map;
}
