#pragma once

#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/presentation/InterfaceServices.h"

#include <functional>
#include <memory>

class DeviceSettingsViewController;
class QAction;
class FirmwareUpdateFlow;
class HandledInput;
class QWidget;
struct LightSettingsServices;

// Makes the content of the window's colours or scenes tab, with the window's services; none leaves the tab empty.
// The content lives in the program's higher parts (the colour selection, the scene list), which build on the window.
using DeviceSettingsTabMaker =
    std::function<std::unique_ptr<DeviceSettingsViewController>(const LightSettingsServices&, DeviceSettingsTab)>;

// What the settings window of a light uses of the program around it: the interface's services (its tabs become the
// device manager's clients; the preferences keep the sections' state, the energy-saving levels and the colour
// picker's modes; the clock runs its delayed steps and slider labels; the presenter shows its alerts and the window's
// modal run; its help buttons open their articles), the keys held with the input being handled, the firmware update
// flow and the maker of the colours and scenes tabs' content. Every service outlives the windows.
struct LightSettingsServices final {
    InterfaceServices interface;
    // The option modifier held with the click that opens the window or presses "Update Firmware…" offers the choice
    // of an image; work that no input caused (a notification's opening, the delayed start of an update) holds none.
    const HandledInput& input;
    // What the general tab's update button starts.
    FirmwareUpdateFlow& firmwareUpdates;
    DeviceSettingsTabMaker makeTabContent = {};
    // The program's Quit: its key (Ctrl+Q) quits from the window as from the program's other windows. None: the
    // window has no quit key.
    QAction* quitAction = nullptr;
    // Whether Escape may close the window now: the program, which ends with its last window where the desktop has no
    // tray, can still be reached once it has closed. None: Escape closes the window.
    std::function<bool(const QWidget& window)> escapeCloses = {};
};
