#pragma once

// Whole types: the row's users reach these widgets as the QLabel and QToolButton they are.
#include "ui/devicerow/LightColourControls.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/MenuButton.h"

class ActionImageView;
class QHBoxLayout;
class QLabel;
class QString;
class QToolButton;
class QVBoxLayout;
class QWidget;
class RowNameEditor;
class UserDefaults;

// The widgets of a light row, all children of the row. The row shows the temperature line for white lights and the
// colour line for strips, and the favourites line only where the light has scenes.
struct DeviceRowWidgets final : LightColourControls {
    // Everything but the overlays, which lie over it as siblings.
    QWidget* content = nullptr;
    QVBoxLayout* mainStackView = nullptr;

    QHBoxLayout* titleStackView = nullptr;
    ElidedLabel* nameLabel = nullptr;
    RowNameEditor* nameEditor = nullptr;
    // Shown while the light does not take changes (LightDevice::changeNotTaken).
    QLabel* changeNotTakenLabel = nullptr;
    QLabel* wifiSignalStrengthImageView = nullptr;
    ActionImageView* connectedRemoteControlImageView = nullptr;
    QLabel* batteryImageView = nullptr;
    QLabel* usbConnectionImageView = nullptr;
    ActionImageView* powerModeImageView = nullptr;
    MenuButton* menuButton = nullptr;
    QToolButton* deviceSettingsButton = nullptr;

    QToolButton* powerButton = nullptr;

    // The lines of the colour controls: the temperature's for white lights, the colour's for strips, where the
    // step buttons of hue and of saturation stand each pair under its caption.
    QWidget* temperatureLine = nullptr;
    QWidget* colorLine = nullptr;
    QLabel* hueCaption = nullptr;
    QLabel* saturationCaption = nullptr;

    QWidget* favoritesLine = nullptr;
    QWidget* favoriteColorsStackView = nullptr;
    QWidget* favoriteScenesStackView = nullptr;
};

// Builds a light row's widgets in the dark appearance of the popover, with the keyboard focus running through them
// in reading order. The sizes fit the rows' fixed heights (DeviceRowDisplay::rowHeight).
class DeviceRowLayout final {
public:
    DeviceRowLayout() = delete;

    static DeviceRowWidgets build(QWidget& row, UserDefaults& defaults);
    // A row is a card a shade apart from the list around it, in the colours around it whatever they are: halfway
    // between the window and the fields' background, its own fields in the colour of the buttons. The two colours are
    // the row's own, so a change of the palette around the row no longer reaches them: the row colours itself again
    // when its palette changes, as it does when the desktop turns light or dark.
    static void colourRow(QWidget& row);
    // Runs the keyboard focus through the row's controls in reading order: the power button, the white or colour
    // controls, the brightness, the favourites, then the title line's clickable icons, menu and settings button.
    // A control made later (a favourite button) or that takes focus only later (a status icon that became
    // clickable) joins the window's focus chain at its end, so the row orders its controls again after such changes.
    static void orderFocus(const DeviceRowWidgets& widgets);
    // Gives every control an accessible name and the step buttons their tool tips, each naming the light, so that a
    // screen reader tells the rows apart.
    static void nameControls(const DeviceRowWidgets& widgets, const QString& lightName);
};
