#pragma once

#include "scenes/parameters/SceneParameterConfig.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

// A script parameter as a script describes it, in JSON; a description that does not read fails the test.
inline SceneParameterConfig parameterFromJson(const char* description)
{
    std::optional<SceneParameterConfig> config =
        SceneParameterConfig::fromConfig(QJsonDocument::fromJson(description).object().toVariantMap());
    if (!config) {
        throw std::runtime_error("the parameter does not read");
    }
    return *config;
}
