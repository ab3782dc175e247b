#pragma once

#include "ui/colorpicker/LumidockColorPickerDelegate.h"
#include "ui/devicelist/DeviceCellMaker.h"
#include "ui/devicerow/DeviceRowDisplay.h"
#include "ui/devicerow/DeviceRowLayout.h"
#include "ui/devicerow/DeviceRowServices.h"
#include "ui/devicerow/DeviceRowSteps.h"
#include "ui/devicerow/DeviceSettingsTab.h"
#include "ui/kit/Observations.h"
#include "ui/kit/TableCellView.h"

#include <QColor>
#include <QLatin1String>
#include <QVariantMap>

#include <memory>
#include <optional>

class DeviceRowFavorites;
class DeviceRowMenu;
class DeviceRowOverlays;
class DeviceRowSliders;
class DeviceRowStatusIcons;
class FavoriteColorsManager;
class FavoriteScenesManager;
class LightDevice;
class LightPresentation;
class LightValues;
class TooltipSlider;

// One light of the device list: its name and status icons, the power button, the white-temperature slider (white
// lights) or the colour picker (strips), the brightness slider, step buttons, the favourites strips, the settings
// button and the row's menu. The list hands the row its light (setObjectValue) and may hand it another later.
//
// The row sends the light no request and writes none of its records: it calls the light's functions, the edits
// (which change the light's working values within its bounds, uploaded on the light's next tick), the rename and
// Identify, and the light does the rest. It follows the light through property-path observations made when it gets
// the light (each runs once at once) and ended when it gets another or none, and through the manager's scene-upload
// notifications.
//
// Overlays can cover the row: "Activating Scene…" while the light uploads a script scene, and a notice while the
// light needs an important firmware update (where a settings window can run the update). The row's controls are
// enabled only while none covers it; the notice's own button stays usable.
//
// The row offers only what leads somewhere: the controls that open the settings window exist only where the
// services bring a way to open it, and "Hide…" only where the preferences can bring a hidden light back. Main thread
// only.
class VantorTableCellView final : public TableCellView, public LumidockColorPickerDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantorTableCellView)
    // The colour of the brightness track's bright end, which the brightness slider follows.
    Q_PROPERTY(QColor brightnessColor READ brightnessColor NOTIFY brightnessColorChanged)
    Q_PROPERTY(bool showScenes READ showScenes NOTIFY showScenesChanged)

public:
    VantorTableCellView(const DeviceRowServices& services, QWidget* parent = nullptr);
    ~VantorTableCellView() override;

    // The program's rows of the device list, by the light's kind of row (DeviceRowDisplay::rowKind): this row for key
    // lights, ring lights and strips, the plain one with the name for any other light and for no light; each counted
    // in the list at its kind's height.
    static DeviceCellMaker maker(const DeviceRowServices& services);

    void setObjectValue(QObject* value) override;
    // The object value when it is a light.
    LightDevice* lightDevice() const;

    const DeviceRowWidgets& widgets() const { return m_widgets; }
    QWidget* favoriteColorsStackView() const { return m_widgets.favoriteColorsStackView; }
    QWidget* favoriteScenesStackView() const { return m_widgets.favoriteScenesStackView; }
    FavoriteColorsManager* favoriteColorsManager() const { return m_favoriteColorsManager; }
    FavoriteScenesManager* favoriteScenesManager() const { return m_favoriteScenesManager; }
    DeviceRowMenu& rowMenu() const { return *m_menu; }
    DeviceRowFavorites& favorites() const { return *m_favorites; }

    // Display properties (DeviceRowDisplay), for the row's light.
    std::optional<QString> powerButtonToolTip() const;
    bool colorTemperatureMode() const;
    bool showScenes() const;
    QColor brightnessColor() const;
    QString deviceSettingsButtonImageName() const;
    std::optional<QColor> hueSaturationBasedColor() const;
    // A colour is written with its brightness; nothing is ignored.
    void setHueSaturationBasedColor(const std::optional<QColor>& colour);
    bool apiAccessDisabled() const;

    // Value controls.
    void decreaseColorTemperature();
    void increaseColorTemperature();
    void decreaseHue();
    void increaseHue();
    void decreaseSaturation();
    void increaseSaturation();
    void decreaseBrightness();
    void increaseBrightness();
    void setHueSaturationBasedColor(const QColor& colour, bool useBrightness);
    void colorPickerDidChange(LumidockColorPicker* picker, const QColor& color) override;
    std::optional<QColor> colorPickerNormalizeColor(LumidockColorPicker* picker, const QColor& color) override;

    // Status and overlays.
    bool isActivatingScene() const;
    void showActivatingSceneProgress(bool show);
    void showFirmwareUpdateOverlay(bool show);
    const DeviceRowOverlays& overlays() const { return *m_overlays; }
    // Announces InterfaceNotifications::willOpenDeviceSettings and opens the settings window on the tab (the general
    // tab when a firmware update is to start) through the services; nothing without a light or a settings window.
    void openDeviceSettings(DeviceSettingsTab tab, bool startFirmwareUpdate);
    void openDeviceSettingsAndStartFirmwareUpdate();

signals:
    void brightnessColorChanged();
    void showScenesChanged();

protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void connectControls();
    void objectValueDidChange();
    // Follows the light's paths, each with what the row does when it changes (and once at once).
    void observeObjectValue();
    void serialNumberDidChange();
    void sceneDidChange();
    void powerModeDidChange();
    void firmwareBuildDidChange();
    template <DeviceRowDisplay::StatusIcon icon> void refreshStatusIcon() { updateStatusIcon(icon); }
    void colorRefresh();
    void updateStatusIcon(DeviceRowDisplay::StatusIcon icon);
    void updateFavorites();
    void sceneUploadDidChange(const QString& name, const QVariantMap& userInfo);
    void refreshValueControls();
    void refreshFamilyLayout();
    void refreshName();
    void refreshApiAccess();
    // Says beside the name that the light did not take the last change, while it does not.
    void refreshChangeNotTaken();
    // The power button's state changed, by a click, a key or an assistive tool: the light follows.
    void powerButtonToggled(bool on);
    void openGeneralSettings();
    void beginRename();
    // Edits the light through its own setters, from its working values, when it has them.
    template <typename Edit> void editValues(Edit edit);
    template <typename Value>
    void stepColour(Value (LightValues::*read)() const, void (LightDevice::*write)(Value),
                    const StepRange<Value>& range, StepDirection direction);

    DeviceRowServices m_services;
    DeviceRowWidgets m_widgets;
    DeviceRowMenu* m_menu;
    std::unique_ptr<DeviceRowSliders> m_sliders;
    FavoriteColorsManager* m_favoriteColorsManager = nullptr;
    FavoriteScenesManager* m_favoriteScenesManager = nullptr;
    DeviceRowOverlays* m_overlays;
    // The favourite strips; they follow the stores' change notification themselves.
    DeviceRowFavorites* m_favorites;
    DeviceRowStatusIcons* m_statusIcons;
    std::unique_ptr<LightPresentation> m_presentation;
    // The current observations of the light; replacing them ends them.
    Observations m_observations;
};
