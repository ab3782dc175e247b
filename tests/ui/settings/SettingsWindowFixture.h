#pragma once

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/light/LightDevice.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/support/ui/TestSceneServices.h"
#include "tests/ui/devicelist/PopoverFixture.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/settings/FirmwareUpdateFlow.h"
#include "ui/settings/GeneralDeviceSettingsViewController.h"
#include "ui/settings/LightSettingsServices.h"
#include "ui/settings/LightSettingsWindowController.h"
#include "ui/settings/SettingsTabViewController.h"

#include <QList>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Stands in for the firmware update sheets, which are not part of the settings window: records how the general tab's
// update button entered the update.
class RecordingFirmwareUpdateFlow final : public FirmwareUpdateFlow {
public:
    void startFirmwareUpdate(LightDevice& light, std::unique_ptr<FirmwareUpdate> image, QWidget&) override
    {
        started.append(&light);
        startedBuilds.append(image ? image->buildNumber() : -1);
    }
    void updateToUserSelectedFirmware(LightDevice& light, QWidget&) override { chosen.append(&light); }

    QList<QPointer<LightDevice>> started;
    // -1 where the program had no image for the light.
    QList<int> startedBuilds;
    QList<QPointer<LightDevice>> chosen;
};

// Settings windows over simulated lights on loopback, listed by the program's device manager, whose update tick
// uploads what the windows edit; their colours tabs hold the program's colour selection. Alerts are answered as the
// test scripts them; help links are recorded.
class SettingsWindowFixture : public PopoverFixture {
protected:
    void SetUp() override
    {
        PopoverFixture::SetUp();
        m_rig.services().defaults.registerTable();
        m_rig.manager().start();
    }

    void TearDown() override
    {
        m_windows.clear();
        PopoverFixture::TearDown();
        m_sceneServices.reset();
    }

    // The lights brought up from now on keep favourite colours and scenes, as the program's do.
    void installSceneServices() { m_sceneServices = std::make_unique<TestSceneServices>(m_rig.services()); }

    LightSettingsServices settingsServices(AlertPresenter& alerts)
    {
        return LightSettingsServices{
            testInterfaceServices(m_rig.services(), m_rig.manager(), alerts, m_helpLinks.links()), &m_firmwareFlow,
            ColorSelectionViewController::colorsTabMaker()};
    }

    // The light's settings window as its row opens it, on the tab asked for, but shown without a modal loop, so that
    // the test drives it.
    LightSettingsWindowController& showSettings(LightDevice& light, bool allowForcedFirmwareUpdates = false,
                                                std::optional<DeviceSettingsTab> tab = std::nullopt)
    {
        m_windows.push_back(std::make_unique<LightSettingsWindowController>(settingsServices(m_alerts)));
        LightSettingsWindowController& window = *m_windows.back();
        window.settingsTabViewController()->configure(light, allowForcedFirmwareUpdates);
        if (tab) {
            window.settingsTabViewController()->selectTab(*tab);
        }
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }

    static GeneralDeviceSettingsViewController& generalTab(const LightSettingsWindowController& window)
    {
        return *window.settingsTabViewController()->generalViewController();
    }

    // Runs the lights' update ticks until the simulated light's document satisfies the condition.
    bool untilDocument(const SimulatedLight& simulated, LightDocument document,
                       const std::function<bool(const Json&)>& condition)
    {
        return m_rig.advanceUntil([&simulated, document, &condition] { return condition(simulated.state(document)); });
    }

    // The same for the light's settings document having the value under the JSON pointer ("/battery/bypass").
    bool untilSetting(const SimulatedLight& simulated, const char* pointer, const Json& value)
    {
        const Json::json_pointer path(pointer);
        return untilDocument(simulated, LightDocument::Settings, [&path, &value](const Json& settings) {
            return settings.contains(path) && settings.at(path) == value;
        });
    }

    // The simulated light reports a remote that is paired and connected, as its next accessory info tells.
    static void connectRemote(SimulatedLight& simulated)
    {
        Json info = simulated.state(LightDocument::AccessoryInfo);
        info["bt-info"] = {
            {"paired", 1},
            {"pairing", 0},
            {"broadcastMode", 1},
            {"remoteControl",
             {{"id", "R-1"}, {"firmwareBuildNumber", 12}, {"firmwareVersion", "1.2"}, {"accessoryId", "A"}}}};
        simulated.setState(LightDocument::AccessoryInfo, info);
    }

    RecordingAlertPresenter m_alerts;
    RecordingFirmwareUpdateFlow m_firmwareFlow;
    ConfiguredHelpLinks m_helpLinks;
    std::vector<std::unique_ptr<LightSettingsWindowController>> m_windows;
    std::unique_ptr<TestSceneServices> m_sceneServices;
};
