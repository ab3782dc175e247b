#pragma once

#include "tests/devices/pinger/FakeEchoClient.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/support/ui/TestSceneServices.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DeviceManager;

// The lights a sample shows: the program's device manager listing `count` simulated lights of the product, brought
// up over loopback and controlled (the manager started), with the favourites and scene artwork the program gives them.
// Samples that show lights keep one and destroy what follows its lights before it. With a shipped version, the program
// holds a firmware image of that version for the lights, which offers it where it is newer than theirs.
class GalleryLights final {
public:
    GalleryLights(const QString& product, int count,
                  const std::optional<FirmwareVersionInfo>& shippedFirmware = std::nullopt);
    ~GalleryLights();
    GalleryLights(const GalleryLights&) = delete;
    GalleryLights& operator=(const GalleryLights&) = delete;

    DeviceManager& manager() { return *m_manager; }
    TestDeviceServices& services() { return m_services; }
    SceneArtwork* sceneArtwork() { return m_sceneServices.sceneArtwork(); }
    SceneScriptLibrary& sceneLibrary() { return m_sceneServices.library(); }
    // What the program hands its windows, with help links under a usable address: the samples show the help buttons.
    InterfaceServices interfaceServices()
    {
        return testInterfaceServices(m_services, *m_manager, m_alerts, m_helpLinks.links());
    }

private:
    FakeNetwork m_network;
    TestDeviceServices m_services;
    TestSceneServices m_sceneServices{m_services};
    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks{ConfiguredHelpLinks::usable};
    std::vector<std::unique_ptr<SimulatedLight>> m_lights;
    std::unique_ptr<DeviceManager> m_manager;
};
