#pragma once

#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/SceneElement.h"

#include <QList>

#include <memory>

// A classic scene with one step a hue (degrees), all fully saturated.
inline std::unique_ptr<LightScene> classicScene(const QList<double>& hues, const QString& name = QStringLiteral("Dusk"))
{
    SceneElement::List elements;
    for (const double hue : hues) {
        auto element = std::make_unique<SceneElement>();
        element->setHue(hue);
        element->setSaturation(100);
        element->setBrightness(10); // not shown: rings are drawn at full brightness
        elements.push_back(std::move(element));
    }
    return std::make_unique<LightScene>(QStringLiteral("scene-1"), name, std::move(elements));
}
