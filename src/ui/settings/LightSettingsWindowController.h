#pragma once

#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/settings/LightSettingsServices.h"

#include <QDialog>

#include <chrono>
#include <optional>

class LightDevice;
class LumidockMainPopoverController;
class SettingsTabViewController;

// The settings window of one light: a dialog with the tabs of SettingsTabViewController, run application-modally
// from opening to closing, while the lights, timers and replies of the main thread go on. While light control is off,
// a line above the tabs says so, as the list of lights does; another says so while the light cannot be reached. Each
// opening makes a new window; nothing survives from one to the next.
//
// It opens with the keyboard focus on the first control of its tab; the program's quit key (Ctrl+Q) works in it.
// Closing (the close button, Escape, the close key Ctrl+W, or close()) first asks the tabs: the scene editor may hold
// an edit back and keep the window open. Escape closes only while the services' escapeCloses allows it. However the
// window ends, closed, its modal run ended by the program's end, or destroyed, its teardown runs once: a name still
// being typed goes to the light, its accessory info is polled at the list's pace, and every tab lets go of it, which
// ends what a tab held back (the scene editor's hold on the light's values). The window itself goes later, once the
// keys held for it are answered (ModalSession), which may be after the program has stopped its lights: by then it holds
// nothing of them.
//
// The window has no default action: Return in a control that does not take it presses no button (the first button
// of the general tab would make the light blink).
class LightSettingsWindowController final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightSettingsWindowController)

public:
    // How long after the window opened a firmware update asked for with it starts.
    static constexpr std::chrono::milliseconds firmwareUpdateDelay{500};

    explicit LightSettingsWindowController(const LightSettingsServices& services, QWidget* parent = nullptr);
    ~LightSettingsWindowController() override;

    SettingsTabViewController* settingsTabViewController() const { return m_tabs; }

    // Opens the light's settings window and returns once it has closed, or once the program's loop has ended, with
    // the window torn down either way. A shown popover closes first (a popup
    // cannot stay under a modal window), the tab is selected when one is given, and with startFirmwareUpdate the
    // general tab's update starts 500 ms after the window opened, as if its button had been pressed. The option
    // modifier (OptionModifier) held with the input that opens it offers a firmware update although none is due;
    // an opening that no input caused (a firmware notification) offers none, whatever key Qt last saw held.
    static void openDeviceSettings(const LightSettingsServices& services, LightDevice& device,
                                   LumidockMainPopoverController* popoverController,
                                   std::optional<DeviceSettingsTab> tab, bool startFirmwareUpdate);

    // Whether the window may close now.
    bool windowShouldClose() const;

    void reject() override;
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void teardown();

    LightSettingsServices m_services;
    SettingsTabViewController* m_tabs;
    bool m_tornDown = false;
};
