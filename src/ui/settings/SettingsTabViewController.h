#pragma once

#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/settings/LightSettingsServices.h"

#include <QWidget>

class DeviceSettingsTabSlot;
class DeviceSettingsViewController;
class GeneralDeviceSettingsViewController;
class LightDevice;
class QTabWidget;

// The tabs of a light's settings window: General, Colors and Scenes, in that order. A light without scenes shows
// only the general tab's content, without a tab strip (a caller that asks for the colours tab still gets it). The
// general tab follows the light from configuration on; the content of the colours and scenes tabs, made by the
// services' tab maker, gets the light when its tab is selected, before it is first shown: the object the general tab
// shows, which is the manager's new object for the light once the light was found again.
class SettingsTabViewController final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTabViewController)

public:
    // The space above the tab strip, when there is one.
    static constexpr int tabStripTopInset = 12;

    explicit SettingsTabViewController(const LightSettingsServices& services, QWidget* parent = nullptr);
    ~SettingsTabViewController() override;

    // Prepares the tabs for the light. allowForcedFirmwareUpdates: the general tab offers an update although none is
    // due (the window was opened with the option modifier held).
    void configure(LightDevice& light, bool allowForcedFirmwareUpdates);
    LightDevice* representedObject() const;

    GeneralDeviceSettingsViewController* generalViewController() const { return m_general; }
    DeviceSettingsTabSlot* colorsViewController() const { return m_colors; }
    DeviceSettingsTabSlot* scenesViewController() const { return m_scenes; }
    QTabWidget* tabView() const { return m_tabView; }
    bool showsTabStrip() const;

    void selectTab(DeviceSettingsTab tab);
    DeviceSettingsTab selectedTab() const;
    // Puts the keyboard focus on the first control of the selected tab, where the window opens.
    void focusFirstControl();

    // Asked before the window closes: the scenes tab's content may hold an edit back.
    bool windowShouldClose() const;
    // Every tab lets go of the light; the window is closing.
    void clear();

private:
    // The controller that fills the tab at the index; null for an empty slot.
    DeviceSettingsViewController* controllerOf(int index) const;
    // Hands the content of the tab at the index the light, once more each time it is selected.
    void tabWillBeSelected(int index);

    LightSettingsServices m_services;
    QTabWidget* m_tabView;
    GeneralDeviceSettingsViewController* m_general;
    DeviceSettingsTabSlot* m_colors;
    DeviceSettingsTabSlot* m_scenes;
};
