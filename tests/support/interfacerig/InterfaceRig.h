#pragma once

#include "scenes/favorites/FavoriteColorsStore.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "tests/support/lightrig/LightRig.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestSceneServices.h"
#include "ui/kit/HandledInput.h"
#include "ui/presentation/InterfaceServices.h"

#include <QString>

#include <memory>

// The ground of the interface's tests over lights: simulated lights on loopback, listed by the light rig's one device
// manager, running over the program's registered user defaults, whose update tick uploads what the windows change;
// an alert presenter that answers as the test scripts it, help links that record what they open, the program's
// record of the keys held with the input being handled, and, once
// installed, the program's scenes layer, whose stores keep the lights' favourite colours and scenes and whose scripts
// render their script scenes. The window rigs are built on it.
//
// Released in this order: what the lights use (the scenes layer) goes after the lights and their manager.
class InterfaceRig final {
public:
    // Whether the scenes layer is there from the start, or only once the test installs it.
    enum class Scenes { installed, onRequest };

    explicit InterfaceRig(Scenes scenes);
    ~InterfaceRig();

    LightRig& lights() { return m_lights; }
    const LightRig& lights() const { return m_lights; }
    RecordingAlertPresenter& alerts() { return m_alerts; }
    ConfiguredHelpLinks& helpLinks() { return m_helpLinks; }
    const ConfiguredHelpLinks& helpLinks() const { return m_helpLinks; }
    // What the program hands its windows, with the test's alert presenter.
    InterfaceServices interfaceServices(AlertPresenter& alerts);
    const HandledInput& handledInput() const { return m_input; }

    // The lights brought up from now on keep favourite colours and scenes, as the program's do; with a user folder,
    // the user's own scene scripts in it join the shipped ones. Replaces a scenes layer installed before.
    void installSceneServices(const QString& userScenesFolder = {});
    TestSceneServices& sceneServices() { return *m_sceneServices; }

    // The light's favourites in the program's stores; throws when the light keeps none.
    static FavoriteScenesStore& favoriteScenes(LightDevice& light);
    static FavoriteColorsStore& favoriteColors(LightDevice& light);

    // Lets the lights and their manager go, and then the scenes layer.
    void release();

private:
    LightRig m_lights{LightRig::Managers::one};
    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    HandledInput m_input;
    std::unique_ptr<TestSceneServices> m_sceneServices;
};
