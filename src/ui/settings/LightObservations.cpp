/*
 * Hands every path observer to one owner object, so that resetting the owner ends them all
 * together before another light is followed.
 */
#include "ui/settings/LightObservations.h"

#include "devices/light/LightDevice.h"
#include "platform/PathObserver.h"

LightObservations::LightObservations() = default;

LightObservations::~LightObservations() = default;

void LightObservations::observe(LightDevice* light, const Paths& paths)
{
    m_owner.reset();
    if (light == nullptr) {
        return;
    }
    m_owner = std::make_unique<QObject>();
    for (const auto& [path, handler] : paths) {
        new PathObserver(
            light, path, [run = handler](const QVariant&) { run(); }, m_owner.get());
    }
}
