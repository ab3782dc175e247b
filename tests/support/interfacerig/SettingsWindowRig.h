#pragma once

#include "foundation/json/JsonCoding.h"
#include "tests/support/interfacerig/InterfaceRig.h"
#include "tests/support/interfacerig/PopoverRig.h"
#include "tests/support/interfacerig/RecordingFirmwareUpdateFlow.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "ui/settings/GeneralDeviceSettingsViewController.h"
#include "ui/settings/LightSettingsServices.h"
#include "ui/settings/LightSettingsWindowController.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SceneListViewController;

// Settings windows over simulated lights on loopback, listed by the program's device manager, whose update tick
// uploads what the windows edit; their colours tabs hold the program's colour selection, and the firmware update
// they start is recorded. Beside them the status item's popover over the same manager. Alerts are answered as the
// test scripts them; help links are recorded. The lights keep favourites only once the test installs the scenes
// layer.
//
// Released in this order: the windows, the popover, the lights and their manager, the scenes layer; then the
// firmware images the test shipped are taken away again.
class SceneListViewController;

class SettingsWindowRig final {
public:
    ~SettingsWindowRig();

    LightRig& lights() { return m_interface.lights(); }
    const LightRig& lights() const { return m_interface.lights(); }
    RecordingAlertPresenter& alerts() { return m_interface.alerts(); }
    ConfiguredHelpLinks& helpLinks() { return m_interface.helpLinks(); }
    const ConfiguredHelpLinks& helpLinks() const { return m_interface.helpLinks(); }
    RecordingFirmwareUpdateFlow& firmwareFlow() { return m_firmwareFlow; }
    PopoverRig& popover() { return m_popover; }
    InterfaceServices interfaceServices(AlertPresenter& alerts) { return m_interface.interfaceServices(alerts); }
    const HandledInput& handledInput() const { return m_interface.handledInput(); }
    // The lights brought up from now on keep favourite colours and scenes, as the program's do.
    void installSceneServices() { m_interface.installSceneServices(); }

    // What the program hands a settings window, with the alert presenter, the program's record of the held keys and the
    // recording firmware update flow, or the flow given.
    LightSettingsServices settingsServices(AlertPresenter& alerts);
    LightSettingsServices settingsServices(AlertPresenter& alerts, FirmwareUpdateFlow& firmwareUpdates);
    // The same, whose scenes tab holds the scene list as the program's does; for a rig with the scenes layer.
    LightSettingsServices settingsServicesWithScenes(AlertPresenter& alerts);

    // The light's settings window as its row opens it, on the tab asked for, but shown without a modal loop, so that
    // the test drives it; made with the services given, or else with settingsServices(alerts()).
    LightSettingsWindowController& showSettings(LightSettingsServices services, LightDevice& light,
                                                bool allowForcedFirmwareUpdates = false,
                                                std::optional<DeviceSettingsTab> tab = std::nullopt);
    LightSettingsWindowController& showSettings(LightDevice& light, bool allowForcedFirmwareUpdates = false,
                                                std::optional<DeviceSettingsTab> tab = std::nullopt);
    // The general tab of the light's window, shown.
    GeneralDeviceSettingsViewController& showGeneralTab(LightDevice& light, bool allowForcedFirmwareUpdates = false)
    {
        return generalTab(showSettings(light, allowForcedFirmwareUpdates));
    }
    // Closes every window shown.
    void closeWindows() { m_windows.clear(); }
    static GeneralDeviceSettingsViewController& generalTab(const LightSettingsWindowController& window);

    // The scene list of a window made with settingsServicesWithScenes(), shown on its scenes tab; null otherwise.
    static SceneListViewController* sceneList(const LightSettingsWindowController& window);
    // Clicks a scene of the list other than the selected one: picked and not activated, it waits for Activate.
    static void pickAnotherScene(SceneListViewController& list);

    // Runs the lights' update ticks until the simulated light's document satisfies the condition.
    bool untilDocument(const SimulatedLight& simulated, LightDocument document,
                       const std::function<bool(const Json&)>& condition);
    // The same for the light's settings document having the value under the JSON pointer ("/battery/bypass").
    bool untilSetting(const SimulatedLight& simulated, const char* pointer, const Json& value);
    // The simulated light reports a remote that is paired and connected, as its next accessory info tells.
    static void connectRemote(SimulatedLight& simulated);

    // Ships the image with the program as the light's firmware, where the program looks for it; its path. Taken away
    // when the rig is released.
    QString shipFirmware(const LightDevice& light, const QByteArray& image);

    void release();

private:
    InterfaceRig m_interface{InterfaceRig::Scenes::onRequest};
    PopoverRig m_popover{m_interface.lights()};
    RecordingFirmwareUpdateFlow m_firmwareFlow;
    std::vector<std::unique_ptr<LightSettingsWindowController>> m_windows;
    QStringList m_shippedImages;
};
