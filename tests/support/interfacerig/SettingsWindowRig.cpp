/*
 * Opens settings windows on simulated lights and waits for their edits to arrive there. Services
 * are assembled first, with a recording firmware flow unless the caller gives another; a window
 * made from them is configured for a light, shown and kept by the rig. The waiting methods run the
 * lights' update ticks and look at the simulated light's documents, so they see what was really
 * sent rather than what the window displays.
 */
#include "tests/support/interfacerig/SettingsWindowRig.h"

#include "tests/devices/firmware/TestFirmwareImage.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/scenes/SceneListModel.h"
#include "ui/scenes/SceneListViewController.h"
#include "ui/settings/DeviceSettingsTabSlot.h"
#include "ui/settings/SettingsTabViewController.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

SettingsWindowRig::~SettingsWindowRig()
{
    release();
}

LightSettingsServices SettingsWindowRig::settingsServices(AlertPresenter& alerts)
{
    return settingsServices(alerts, m_firmwareFlow);
}

LightSettingsServices SettingsWindowRig::settingsServices(AlertPresenter& alerts, FirmwareUpdateFlow& firmwareUpdates)
{
    return LightSettingsServices{m_interface.interfaceServices(alerts), m_interface.handledInput(), firmwareUpdates,
                                 ColorSelectionViewController::colorsTabMaker()};
}

LightSettingsServices SettingsWindowRig::settingsServicesWithScenes(AlertPresenter& alerts)
{
    LightSettingsServices services = settingsServices(alerts);
    // The capture takes the colours maker out before the assignment replaces it, and the new maker
    // falls back on it for every tab but the scenes one. The closure also holds this, so the
    // services must not be used after the rig is gone.
    services.makeTabContent = [this, colors = std::move(services.makeTabContent)](
                                  const LightSettingsServices& settings,
                                  DeviceSettingsTab tab) -> std::unique_ptr<DeviceSettingsViewController> {
        if (tab != DeviceSettingsTab::Scenes) {
            return colors(settings, tab);
        }
        // Fetched when the tab is built, not when the services are assembled, so the scenes layer
        // must be installed by then.
        TestSceneServices& scenes = m_interface.sceneServices();
        // The two nulls leave this list without a clipboard and without an AI connector.
        return std::make_unique<SceneListViewController>(
            SceneEditorServices{settings.interface, scenes.library(), scenes.sceneArtwork(), nullptr, nullptr});
    };
    return services;
}

LightSettingsWindowController& SettingsWindowRig::showSettings(LightSettingsServices services, LightDevice& light,
                                                               bool allowForcedFirmwareUpdates,
                                                               std::optional<DeviceSettingsTab> tab)
{
    m_windows.push_back(std::make_unique<LightSettingsWindowController>(services));
    LightSettingsWindowController& window = *m_windows.back();
    // The light is set before a tab is chosen, and both before the window shows, so the window
    // first appears in the state asked for.
    window.settingsTabViewController()->configure(light, allowForcedFirmwareUpdates);
    if (tab) {
        window.settingsTabViewController()->selectTab(*tab);
    }
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return window;
}

LightSettingsWindowController& SettingsWindowRig::showSettings(LightDevice& light, bool allowForcedFirmwareUpdates,
                                                               std::optional<DeviceSettingsTab> tab)
{
    return showSettings(settingsServices(alerts()), light, allowForcedFirmwareUpdates, tab);
}

GeneralDeviceSettingsViewController& SettingsWindowRig::generalTab(const LightSettingsWindowController& window)
{
    return *window.settingsTabViewController()->generalViewController();
}

SceneListViewController* SettingsWindowRig::sceneList(const LightSettingsWindowController& window)
{
    // The cast yields null when the tab's slot holds another kind of controller or none.
    return qobject_cast<SceneListViewController*>(
        window.settingsTabViewController()->scenesViewController()->controller());
}

void SettingsWindowRig::pickAnotherScene(SceneListViewController& list)
{
    // Row 0 unless it is the selected one, then row 1: with row 3 selected the click goes to row
    // 0. The list must hold at least two scenes.
    const QModelIndex other = list.scenesModel()->index(list.selectedScene() == list.scenesModel()->scene(0) ? 1 : 0);
    QTest::mouseClick(list.scenesTableView()->viewport(), Qt::LeftButton, {},
                      list.scenesTableView()->visualRect(other).center());
}

bool SettingsWindowRig::untilDocument(const SimulatedLight& simulated, LightDocument document,
                                      const std::function<bool(const Json&)>& condition)
{
    // The document is read afresh at each check, so the condition sees changes made by the ticks
    // in between.
    return lights().advanceUntil([&simulated, document, &condition] { return condition(simulated.state(document)); });
}

bool SettingsWindowRig::untilSetting(const SimulatedLight& simulated, const char* pointer, const Json& value)
{
    const Json::json_pointer path(pointer);
    return untilDocument(simulated, LightDocument::Settings, [&path, &value](const Json& settings) {
        // contains() comes first because at() throws for a path that the document lacks; a setting
        // not there yet just means waiting on. The comparison is exact, with no tolerance for
        // rounded numbers.
        return settings.contains(path) && settings.at(path) == value;
    });
}

void SettingsWindowRig::connectRemote(SimulatedLight& simulated)
{
    // Starts from the present document so that only the remote's entry is replaced and the other
    // accessory info survives.
    Json info = simulated.state(LightDocument::AccessoryInfo);
    info["bt-info"] = {
        {"paired", 1},
        {"pairing", 0},
        {"broadcastMode", 1},
        {"remoteControl",
         {{"id", "R-1"}, {"firmwareBuildNumber", 12}, {"firmwareVersion", "1.2"}, {"accessoryId", "A"}}}};
    simulated.setState(LightDocument::AccessoryInfo, info);
}

QString SettingsWindowRig::shipFirmware(const LightDevice& light, const QByteArray& image)
{
    const QString path =
        QDir(TestFirmwareImage::shippedFolder()).filePath(light.firmwareFileName() + QStringLiteral(".bin"));
    TestFirmwareImage::write(path, image);
    // Remembered for release(), which deletes the file; otherwise later tests would find this
    // image as shipped firmware.
    m_shippedImages.append(path);
    return path;
}

void SettingsWindowRig::release()
{
    // Windows go before the interface rig whose services they use, and the popover before the
    // manager its controller refers to.
    m_windows.clear();
    m_popover.release();
    m_interface.release();
    for (const QString& image : std::as_const(m_shippedImages)) {
        QFile::remove(image);
    }
    // Emptied so that the destructor's second pass does not delete files a later rig may have
    // written at the same paths.
    m_shippedImages.clear();
}
