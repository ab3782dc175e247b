/*
 * Assembles simulated lights, their device manager and the optional scenes layer for interface
 * tests, and takes them down in a fixed order. The favourites' accessors turn the general managers
 * into the program's stores, so tests can reach them directly.
 */
#include "tests/support/interfacerig/InterfaceRig.h"

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "tests/support/ui/TestInterfaceServices.h"

#include <stdexcept>

InterfaceRig::InterfaceRig(Scenes scenes)
{
    m_lights.services().defaults.registerTable();
    if (scenes == Scenes::installed) {
        installSceneServices();
    }
    // Started last, so the manager finds the defaults registered and any scenes layer in place.
    m_lights.manager().start();
}

InterfaceRig::~InterfaceRig()
{
    // Members are destroyed in reverse order, which would take the scenes layer before the lights
    // that use it.
    release();
}

InterfaceServices InterfaceRig::interfaceServices(AlertPresenter& alerts)
{
    return testInterfaceServices(m_lights.services(), m_lights.manager(), alerts, m_helpLinks.links());
}

void InterfaceRig::installSceneServices(const QString& userScenesFolder)
{
    // The layer before lets the lights' registries go before the new one takes them.
    m_sceneServices.reset();
    m_sceneServices = std::make_unique<TestSceneServices>(m_lights.services(), userScenesFolder);
}

FavoriteScenesStore& InterfaceRig::favoriteScenes(LightDevice& light)
{
    // The cast gives null both for no manager and for one of another type; both cases throw.
    auto* store = dynamic_cast<FavoriteScenesStore*>(FavoriteScenesManager::manager(&light));
    if (store == nullptr) {
        throw std::runtime_error("the light has no favourite scenes");
    }
    return *store;
}

FavoriteColorsStore& InterfaceRig::favoriteColors(LightDevice& light)
{
    auto* store = dynamic_cast<FavoriteColorsStore*>(FavoriteColorsManager::manager(&light));
    if (store == nullptr) {
        throw std::runtime_error("the light has no favourite colours");
    }
    return *store;
}

void InterfaceRig::release()
{
    m_lights.release();
    m_sceneServices.reset();
}
