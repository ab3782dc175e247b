/*
 * Gives the parameter editors one way to read and write the edited scene. Reading takes the
 * scene's stored value, else the config's default. Writing passes three gates (a scene exists, the
 * value differs, the scene accepts it) before the favourites store and then the light receive the
 * scene.
 */
#include "ui/scenes/SceneParameterViewController.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "scenes/parameters/SceneParameterValues.h"

#include <QCoreApplication>

SceneParameterViewController::SceneParameterViewController(const SceneParameterConfig& config, const Context& context,
                                                           QWidget* parent)
    : QWidget(parent), m_config(config), m_context(context)
{
}

SceneParameterViewController::~SceneParameterViewController() = default;

QString SceneParameterViewController::localizedTitle(const QString& title)
{
    return QCoreApplication::translate("SceneParameters", title.toUtf8().constData());
}

void SceneParameterViewController::update(const std::optional<SceneValue>&) {}

void SceneParameterViewController::setDisabled(bool disabled)
{
    // Kept as a flag of its own because Qt's isEnabled() also turns false when a parent widget is
    // disabled.
    m_disabled = disabled;
    setEnabled(!disabled);
}

std::optional<SceneValue> SceneParameterViewController::currentValue() const
{
    const LightScene* edited = scene();
    if (edited != nullptr && edited->sceneParameters()) {
        const auto stored = edited->sceneParameters()->find(m_config.name());
        if (stored != edited->sceneParameters()->end()) {
            return stored->second;
        }
    }
    return m_config.defaultValue();
}

void SceneParameterViewController::updateScene(const SceneValue& value, Storage storage)
{
    LightScene* edited = scene();
    // With a default of 50 and nothing stored, writing 50 ends here, so no entry is added.
    if (edited == nullptr || currentValue() == value) {
        return;
    }
    // A value that is not accepted reaches neither the favourites nor the light.
    if (!SceneParameterValues::setParameterValue(*edited, value, m_config)) {
        return;
    }
    if (m_context.store != nullptr && storage == Storage::keep) {
        m_context.store->keep(*edited);
    } else if (m_context.store != nullptr) {
        m_context.store->save(*edited);
    }
    if (LightDevice* light = device()) {
        // The light gets a copy, so the edited scene stays with its owner.
        light->setScene(edited->copy());
    }
}
