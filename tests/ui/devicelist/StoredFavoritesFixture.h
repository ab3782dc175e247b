#pragma once

#include "devices/light/FavoriteScenesManager.h"
#include "scenes/favorites/FavoriteScenesStore.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestSceneServices.h"

#include <memory>
#include <stdexcept>

// Simulated lights on loopback, listed by the program's running device manager, whose update tick uploads what the
// interface changes; the lights keep their favourite colours and scenes in the program's stores and render their
// script scenes with the shipped scripts. Alerts are answered as the test scripts them. A fixture that keeps windows
// over the lights lets them go in releaseViews(), before the manager goes.
class StoredFavoritesFixture : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        m_rig.services().defaults.registerTable();
        m_sceneServices = makeSceneServices();
        m_rig.manager().start();
    }

    void TearDown() override
    {
        releaseViews();
        DeviceManagerFixture::TearDown();
        m_sceneServices.reset();
    }

    virtual void releaseViews() {}
    // The scenes layer the lights are brought up with.
    virtual std::unique_ptr<TestSceneServices> makeSceneServices()
    {
        return std::make_unique<TestSceneServices>(m_rig.services());
    }

    static FavoriteScenesStore& favoriteScenes(LightDevice& light)
    {
        auto* store = dynamic_cast<FavoriteScenesStore*>(FavoriteScenesManager::manager(&light));
        if (store == nullptr) {
            throw std::runtime_error("the light has no favourite scenes");
        }
        return *store;
    }

    std::unique_ptr<TestSceneServices> m_sceneServices;
    RecordingAlertPresenter m_alerts;
};
