#pragma once

#include "ui/devicerow/LightColourControls.h"
#include "ui/settings/GeneralSettingsRowVisibility.h"

#include <array>

class BrightnessSlider;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class SettingsNameField;
class QWidget;
class UserDefaults;

// The widgets of the general settings tab, all children of the tab: one grid row a widget (hidden and shown as a
// whole), a section's rows under its section row. Its colour controls set the power-on defaults.
struct GeneralSettingsWidgets final : LightColourControls {
    QScrollArea* scrollArea = nullptr;
    // Indexed by GeneralSettingsRow.
    std::array<QWidget*, generalSettingsRowCount> rows{};
    // The disclosure buttons of the section rows, checked while the section is expanded; by GeneralSettingsSection.
    std::array<QToolButton*, generalSettingsSectionCount> sectionButtons{};

    SettingsNameField* nameTextField = nullptr;
    QPushButton* identifyButton = nullptr;

    QComboBox* powerOnBehaviorPopUp = nullptr;

    QLabel* maximumBrightnessLabel = nullptr;
    QToolButton* maxBrightnessHelpButton = nullptr;
    QLabel* availableFirmwareLabel = nullptr;
    QPushButton* updateFirmwareButton = nullptr;
    // Updates the light to an image file the user chooses.
    QPushButton* forceFirmwareUpdateButton = nullptr;

    QCheckBox* studioModeCheckBox = nullptr;
    QCheckBox* energySavingCheckBox = nullptr;
    QComboBox* enerySavingMinimumLevelPopover = nullptr;
    QCheckBox* energySavingBrightnessCheckBox = nullptr;
    QToolButton* decreaseEnergySavingBrightnessButton = nullptr;
    BrightnessSlider* energySavingBrightnessSlider = nullptr;
    QToolButton* increaseEnergySavingBrightnessButton = nullptr;

    QLabel* remoteStatusImageView = nullptr;
    QLabel* remoteStatusLabel = nullptr;
    QPushButton* pairRemoteButton = nullptr;
    QLabel* remotePairingExplanationLabel = nullptr;
    QPushButton* autoBrightnessHelpButton = nullptr;
    BrightnessSlider* targetLuxValueSlider = nullptr;
    QLabel* luxValueLabel = nullptr;
    QLabel* remoteFirmwareLabel = nullptr;

    QToolButton* decreaseWiFiLEDBrightnessButton = nullptr;
    BrightnessSlider* wifiLEDBrightnessSlider = nullptr;
    QToolButton* increaseWiFiLEDBrightnessButton = nullptr;
    QToolButton* decreaseFavouriteLEDBrightnessButton = nullptr;
    BrightnessSlider* favLEDBrightnessSlider = nullptr;
    QToolButton* increaseFavouriteLEDBrightnessButton = nullptr;

    QLabel* ipAddressLabel = nullptr;
    QCheckBox* hideCheckBox = nullptr;

    QWidget* row(GeneralSettingsRow row) const { return rows[static_cast<std::size_t>(row)]; }
};

// Builds the general tab's widgets: a scrolling grid of rows, each a title and its controls, with every control
// named for screen readers and the keyboard running through them top down. The sliders' ranges are set here; what
// they show is the tab's business.
class GeneralSettingsLayout final {
public:
    GeneralSettingsLayout() = delete;

    // The colour picker keeps its mode per light in the defaults.
    static GeneralSettingsWidgets build(QWidget& tab, UserDefaults& defaults);
};
