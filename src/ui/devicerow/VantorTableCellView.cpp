/*
 * Shows one light as a row of the list and turns the user's input into edits of that light.
 * setObjectValue() gives the row its light; observations of the light's properties then call the
 * refresh functions that fill the widgets. Input takes the other direction, through the light's
 * setters, and its result comes back to the widgets by the same observations. Menu, sliders,
 * overlays, favourite strips and status icons are left to helpers that the constructor builds
 * around the shared widgets. A row without a light is a normal state, so code here must expect
 * lightDevice() to be null.
 */
#include "ui/devicerow/VantorTableCellView.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "foundation/logging/Logger.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "platform/NotificationCenter.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/devicelist/PlainDeviceCell.h"
#include "ui/devicerow/ActionImageView.h"
#include "ui/devicerow/DeviceRowFavorites.h"
#include "ui/devicerow/DeviceRowMenu.h"
#include "ui/devicerow/DeviceRowOverlays.h"
#include "ui/devicerow/DeviceRowSliders.h"
#include "ui/devicerow/DeviceRowStatusIcons.h"
#include "ui/devicerow/DeviceRowSteps.h"
#include "ui/devicerow/FirmwareUpdateOverlayView.h"
#include "ui/devicerow/RowNameEditor.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/kit/MenuButton.h"
#include "ui/kit/NamedImages.h"
#include "ui/presentation/DeletionConfirmations.h"
#include "ui/presentation/LightPresentation.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <utility>

namespace {

using StatusIcon = DeviceRowDisplay::StatusIcon;

// Empty both without a light and for a light that has no accessory information yet, so callers
// need not tell the two apart.
std::optional<QString> serialNumberOf(const LightDevice* light)
{
    if (light == nullptr || light->currentAccessoryInfo() == nullptr) {
        return std::nullopt;
    }
    return light->currentAccessoryInfo()->serialNumber();
}

// Converts a light's value to the position its slider should take. The result is empty when the
// transformer yields no floating value, so the caller has to supply a fallback position.
std::optional<double> sliderPosition(const ValueTransformer& transformer, const QVariant& value)
{
    return ValueTransformer::floatingValue(transformer.transformedValue(value));
}

} // namespace

// The helpers take references to widgets held in m_widgets, so that member must be declared ahead
// of theirs in the class: members are initialised in the order of their declaration, not in the
// order of this list. The status icon source reads the light and m_presentation each time it is
// called and captures neither, so it stays right when the row changes lights.
VantorTableCellView::VantorTableCellView(const DeviceRowServices& services, QWidget* parent)
    : TableCellView(parent), m_services(services),
      m_widgets(DeviceRowLayout::build(*this, services.interface.preferences.store())),
      m_menu(new DeviceRowMenu(services.interface.alerts, *this)),
      m_sliders(std::make_unique<DeviceRowSliders>(*this, *m_widgets.brightnessSlider, services.interface.clock,
                                                   services.interface.notificationCenter)),
      m_overlays(new DeviceRowOverlays(*this, *m_widgets.content, services.interface.preferences)),
      m_favorites(new DeviceRowFavorites(
          *m_widgets.favoriteColorsStackView, *m_widgets.favoriteScenesStackView, [this] { return showScenes(); },
          services.interface.notificationCenter,
          DeletionConfirmations(services.interface.alerts, services.interface.preferences, this), services.sceneArtwork,
          this)),
      m_statusIcons(new DeviceRowStatusIcons(
          m_widgets,
          [this](StatusIcon icon) { return DeviceRowDisplay::statusImage(icon, lightDevice(), m_presentation.get()); },
          this))
{
    // The helpers only ask for the settings window. The row opens it, so that each request passes
    // through openDeviceSettings() and its notification.
    connect(m_favorites, &DeviceRowFavorites::deviceSettingsRequested, this, &VantorTableCellView::openDeviceSettings);
    connect(m_overlays, &DeviceRowOverlays::firmwareUpdateRequested, this,
            &VantorTableCellView::openDeviceSettingsAndStartFirmwareUpdate);
    m_widgets.menuButton->setMenu(m_menu->menu());
    m_widgets.colorPicker->setDelegate(this);
    m_widgets.brightnessSlider->bindBaseColor(this);
    connectControls();

    NotificationCenter& centre = m_services.interface.notificationCenter;
    // Registered once for the row's whole life and not for each light; sceneUploadDidChange()
    // compares the device in the notification with the light the row has at that moment.
    for (const QLatin1String name : {DeviceNotifications::willUploadScene, DeviceNotifications::didUploadScene}) {
        centre.addObserver(name, nullptr, this, [this](const NotificationCenter::Notification& notification) {
            sceneUploadDidChange(notification.name, notification.userInfo);
        });
    }

    // Starts the row as an empty one through the same path that later takes a light away, so the
    // widgets have a defined state before the first light arrives. It must come last, since it
    // uses the helpers and the connected widgets.
    setObjectValue(nullptr);
}

VantorTableCellView::~VantorTableCellView()
{
    // The observations and the presentation end before the widgets they update.
    m_observations.stop();
    m_presentation.reset();
}

void VantorTableCellView::connectControls()
{
    const DeviceRowWidgets& w = m_widgets;
    // The two sliders have different classes, so the list needs its element type spelled out; it
    // cannot be deduced from unlike pointers.
    for (TooltipSlider* slider : std::initializer_list<TooltipSlider*>{w.temperatureSlider, w.brightnessSlider}) {
        connect(slider, &TooltipSlider::action, this,
                [this](TooltipSlider* sender) { m_sliders->valueChanged(sender, lightDevice()); });
    }
    // Each button is paired with a member function that takes no arguments, so that one loop can
    // connect them. The functions look the light up when they run, and the connections therefore
    // outlast a change of light.
    const QList<std::pair<QToolButton*, void (VantorTableCellView::*)()>> steps = {
        {w.decreaseTemperatureButton, &VantorTableCellView::decreaseColorTemperature},
        {w.increaseTemperatureButton, &VantorTableCellView::increaseColorTemperature},
        {w.decreaseHueButton, &VantorTableCellView::decreaseHue},
        {w.increaseHueButton, &VantorTableCellView::increaseHue},
        {w.decreaseSaturationButton, &VantorTableCellView::decreaseSaturation},
        {w.increaseSaturationButton, &VantorTableCellView::increaseSaturation},
        {w.decreaseBrightnessButton, &VantorTableCellView::decreaseBrightness},
        {w.increaseBrightnessButton, &VantorTableCellView::increaseBrightness},
        {w.deviceSettingsButton, &VantorTableCellView::openGeneralSettings},
    };
    for (const auto& [button, action] : steps) {
        connect(button, &QToolButton::clicked, this, action);
    }
    // The state change, not the click: assistive tools switch a check box through its toggle, which clicks nothing.
    connect(w.powerButton, &QToolButton::toggled, this, &VantorTableCellView::powerButtonToggled);
    connect(w.connectedRemoteControlImageView, &ActionImageView::clicked, this,
            &VantorTableCellView::openGeneralSettings);
    connect(w.powerModeImageView, &ActionImageView::clicked, this, &VantorTableCellView::openGeneralSettings);
    connect(m_menu, &DeviceRowMenu::renameRequested, this, &VantorTableCellView::beginRename);
    connect(w.nameEditor, &RowNameEditor::committed, this, [this](const QString& name) {
        // An unchanged name is not written: opening the editor and leaving it again causes no edit
        // of the light.
        if (LightDevice* light = lightDevice(); light != nullptr && light->name() != name) {
            light->setName(name);
        }
    });
    connect(w.nameEditor, &RowNameEditor::finished, this, [this] {
        // Commit and cancel both end with this signal, so the label that beginRename() hid comes
        // back either way.
        m_widgets.nameLabel->show();
        m_widgets.menuButton->setFocus(Qt::OtherFocusReason);
    });

    // Shift+F10 opens the row's menu from any of its controls, as the menu key does.
    auto* menuShortcut = new QAction(this);
    menuShortcut->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    // Each row carries the same shortcut. Limiting it to the row that holds the focus keeps the
    // rows from competing for the key, which Qt would report as ambiguous and not trigger.
    menuShortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(menuShortcut);
    connect(menuShortcut, &QAction::triggered, this, [this] {
        // The menu opens over the middle of the row's focused control, or over the middle of the
        // row itself if none has the focus.
        const QWidget* focus = focusWidget() != nullptr ? focusWidget() : this;
        m_menu->menu()->popup(focus->mapToGlobal(focus->rect().center()));
    });
}

DeviceCellMaker VantorTableCellView::maker(const DeviceRowServices& services)
{
    // The services are copied into the function, so it can be kept and called after the caller's
    // argument is gone. What they refer to must still outlive the rows made with them.
    return DeviceCellMaker{
        .makeRow = [services](const LightDevice* light, QWidget* parent) -> TableCellView* {
            // The full row is built only for a light whose kind is not plain; without a light, or
            // for a plain one, the simple cell is enough. The null test has to come first because
            // rowKind() takes a reference.
            if (light == nullptr || DeviceRowDisplay::rowKind(*light) == DeviceRowDisplay::RowKind::plain) {
                return new PlainDeviceCell(parent);
            }
            return new VantorTableCellView(services, parent);
        },
        .rowHeight = &DeviceRowDisplay::listedRowHeight,
    };
}

// Lifecycle ------------------------------------------------------------------------------------------------------

LightDevice* VantorTableCellView::lightDevice() const
{
    // The cast gives null for an empty row and also for an object that is not a light, so both
    // count as "no light" for the callers.
    return qobject_cast<LightDevice*>(objectValue());
}

void VantorTableCellView::setObjectValue(QObject* value)
{
    // The base class has to store the value first: everything after it reads the light back
    // through lightDevice().
    TableCellView::setObjectValue(value);
    objectValueDidChange();
    updateFavorites();
}

// Moves the row to its new light or empties it. The helpers get the light first, because the
// refreshes further down already draw through them. With a light, the presentation must exist
// before observeObjectValue(), whose observations run at once and draw status icons from it.
// Without one, the observations are stopped before the presentation goes, and the refreshes are
// called by hand since no observation will run them.
void VantorTableCellView::objectValueDidChange()
{
    LightDevice* light = lightDevice();
    m_menu->setLight(light);
    m_favorites->setLight(light);
    if (light == nullptr) {
        m_overlays->showActivatingSceneProgress(false);
        m_favoriteColorsManager = nullptr;
        m_favoriteScenesManager = nullptr;
        observeObjectValue();
        m_presentation.reset();
        m_statusIcons->updateAll();
        refreshFamilyLayout();
        refreshValueControls();
        refreshName();
        return;
    }
    m_presentation = std::make_unique<LightPresentation>(*light);
    for (auto changed :
         {&LightPresentation::wifiChanged, &LightPresentation::batteryChanged, &LightPresentation::powerModeChanged}) {
        // These connections end with the presentation object, so replacing it for the next light
        // needs no disconnecting.
        connect(m_presentation.get(), changed, m_statusIcons, &DeviceRowStatusIcons::updateAll);
    }
    // The light may come to the row in the middle of an upload whose start was announced earlier,
    // so the present state is asked for and not left to the next notification.
    showActivatingSceneProgress(isActivatingScene());
    m_favoriteColorsManager = FavoriteColorsManager::manager(light);
    m_favoriteScenesManager = FavoriteScenesManager::manager(light);
    refreshFamilyLayout();
    observeObjectValue();
}

void VantorTableCellView::observeObjectValue()
{
    LightDevice* light = lightDevice();
    if (light == nullptr) {
        m_observations.stop();
        return;
    }
    // The new observations run their functions at once, in this order: the light's values and identity, then its
    // status, then what the row shows besides (the slider of white mode, the name, whether the light takes commands).
    // The old observations end only when they are replaced.
    using Row = VantorTableCellView;
    // Two observations below feed this one icon, the pairing and the remote control's image, so
    // they share the function.
    const auto remoteControl = &Row::refreshStatusIcon<StatusIcon::remoteControl>;
    Observations observations;
    observations.observe(light,
                         {LightPaths::lightIsOn, LightPaths::temperature, LightPaths::hue, LightPaths::saturation,
                          LightPaths::brightness},
                         this, &Row::colorRefresh);
    observations.observe(light, LightPaths::serialNumber, this, &Row::serialNumberDidChange);
    observations.observe(light, LightPaths::remotePaired, this, remoteControl);
    observations.observe(light, LightPaths::scene, this, &Row::sceneDidChange);
    observations.observe(light, {LightPaths::batteryStatus, LightPaths::batteryLevel, LightPaths::batteryPowerSource},
                         this, &Row::refreshStatusIcon<StatusIcon::battery>);
    observations.observe(light, LightPaths::wifiRssi, this, &Row::refreshStatusIcon<StatusIcon::wifi>);
    observations.observe(light, LightPaths::powerMode, this, &Row::powerModeDidChange);
    // A light's USB device is given when it is made and never changes, so its name is read once.
    m_statusIcons->update(StatusIcon::usbConnection);
    observations.observe(light, LightPaths::firmwareBuildNumber, this, &Row::firmwareBuildDidChange);
    observations.observe(light, LightPaths::temperatureBased, this, &Row::refreshValueControls);
    observations.observe(light, LightPaths::name, this, &Row::refreshName);
    observations.observe(light, LightPaths::apiAccessDisabled, this, &Row::refreshApiAccess);
    observations.observe(light, LightPaths::changeNotTaken, this, &Row::refreshChangeNotTaken);
    observations.observe(light, LightPaths::connectedRemoteControlImage, this, remoteControl);
    m_observations = std::move(observations);
}

void VantorTableCellView::serialNumberDidChange()
{
    // Without a serial number the picker is given an empty identifier, which also clears the one
    // of the light before.
    m_widgets.colorPicker->setDeviceIdentifier(serialNumberOf(lightDevice()));
}

void VantorTableCellView::sceneDidChange()
{
    updateFavorites();
    refreshValueControls();
}

void VantorTableCellView::powerModeDidChange()
{
    m_statusIcons->update(StatusIcon::powerMode);
    // The power supply may limit the brightness, so the slider's mark has to follow it together
    // with the icon.
    m_sliders->updateBrightnessMaxStop(lightDevice());
}

void VantorTableCellView::firmwareBuildDidChange()
{
    const LightDevice* light = lightDevice();
    // Passing false matters as much as passing true: it takes the notice down once the light
    // reports a build that no longer needs the update, or when there is no light.
    showFirmwareUpdateOverlay(light != nullptr && light->isCriticalFirmwareUpdateAvailable());
    // Scene support and the update mark of the settings button depend on the build as well.
    refreshFamilyLayout();
}

void VantorTableCellView::colorRefresh()
{
    // When no colour can be derived, the picker keeps the one it has, but the strips and value
    // controls below are refreshed all the same.
    if (const std::optional<QColor> colour = hueSaturationBasedColor()) {
        // The swatch shows the light's colour; the field shows it in the picker's mode.
        m_widgets.colorPicker->colorWell()->setColor(*colour);
        m_widgets.colorPicker->setColor(*colour, true, false);
    }
    updateFavorites();
    refreshValueControls();
}

void VantorTableCellView::updateFavorites()
{
    m_favorites->updateFavoriteColors();
    m_favorites->updateFavoriteScenes();
    // The focus order comes after both strips, so that it is laid over them as they now stand.
    DeviceRowLayout::orderFocus(m_widgets);
}

// What the row shows ----------------------------------------------------------------------------------------------

std::optional<QString> VantorTableCellView::powerButtonToolTip() const
{
    return DeviceRowDisplay::powerButtonToolTip(lightDevice());
}

bool VantorTableCellView::colorTemperatureMode() const
{
    return DeviceRowDisplay::colorTemperatureMode(lightDevice());
}

bool VantorTableCellView::showScenes() const
{
    return DeviceRowDisplay::showScenes(lightDevice());
}

QColor VantorTableCellView::brightnessColor() const
{
    return DeviceRowDisplay::brightnessColor(lightDevice(), m_widgets.temperatureSlider);
}

QString VantorTableCellView::deviceSettingsButtonImageName() const
{
    return DeviceRowDisplay::deviceSettingsButtonImageName(lightDevice());
}

std::optional<QColor> VantorTableCellView::hueSaturationBasedColor() const
{
    return DeviceRowDisplay::hueSaturationBasedColor(lightDevice());
}

void VantorTableCellView::setHueSaturationBasedColor(const std::optional<QColor>& colour)
{
    // An empty colour changes nothing. A colour set this way brings its brightness along (true),
    // whereas one chosen in the picker passes false.
    if (colour) {
        setHueSaturationBasedColor(*colour, true);
    }
}

bool VantorTableCellView::apiAccessDisabled() const
{
    return DeviceRowDisplay::apiAccessDisabled(lightDevice());
}

// Copies the light's working values into the sliders and the power button. Without values the
// sliders keep their positions, while the button turns to off. The temperature slider is set early
// on purpose: the power button's icon and the brightness colour are both derived with it further
// down.
void VantorTableCellView::refreshValueControls()
{
    const LightDevice* light = lightDevice();
    const LightValues* values = light != nullptr ? light->currentLightValues() : nullptr;
    const DeviceRowWidgets& w = m_widgets;
    if (values != nullptr) {
        const QVariant temperature = QVariant::fromValue(values->temperature());
        // A temperature that converts to no position puts the slider at its own minimum;
        // brightness falls back to 0 in the same case.
        w.temperatureSlider->setDoubleValue(
            sliderPosition(ColorTemperatureValueTransformer(), temperature).value_or(w.temperatureSlider->minValue()));
        w.brightnessSlider->setDoubleValue(
            sliderPosition(BrightnessValueTransformer(), values->brightness()).value_or(0.0));
    }
    const bool on = values != nullptr && values->lightIsOn();
    {
        // The button follows the light; only the user's toggles go to the light.
        const QSignalBlocker blocker(w.powerButton);
        w.powerButton->setChecked(on);
    }
    w.powerButton->setIcon(DeviceRowDisplay::powerButtonIcon(light, w.temperatureSlider, w.colorPicker, w.powerButton));
    w.powerButton->setToolTip(powerButtonToolTip().value_or(QString()));
    w.powerButton->setAccessibleDescription(DeviceRowDisplay::powerButtonDescription(light));
    // Sent after the temperature slider has moved, because brightnessColor() works with that
    // slider and a listener may read it at once. It goes out on each refresh, changed or not.
    emit brightnessColorChanged();
}

// Adapts the shape of the row to what its light can do: temperature or colour line, favourite
// strips, height and settings button. It runs for an empty row too, and again when the firmware
// build changes.
void VantorTableCellView::refreshFamilyLayout()
{
    const LightDevice* light = lightDevice();
    const DeviceRowWidgets& w = m_widgets;
    const bool temperatureMode = colorTemperatureMode();
    w.temperatureLine->setVisible(temperatureMode);
    w.colorLine->setVisible(!temperatureMode);
    const bool scenes = showScenes();
    // isVisibleTo() tells whether the strips would show if the row did. Plain isVisible() is false
    // while the row is not on screen, and the signal would then go out with nothing changed.
    if (w.favoritesLine->isVisibleTo(this) != scenes) {
        w.favoritesLine->setVisible(scenes);
        emit showScenesChanged();
    }
    setFixedHeight(DeviceRowDisplay::rowHeight(light));
    w.deviceSettingsButton->setIcon(NamedImages::icon(deviceSettingsButtonImageName(), w.deviceSettingsButton));
    // The presentation exists only while the row has a light, so an empty row gets an empty tool
    // tip.
    w.deviceSettingsButton->setToolTip(m_presentation ? m_presentation->settingsButtonTooltip() : QString());
    DeviceRowLayout::orderFocus(w);
    refreshApiAccess();
}

void VantorTableCellView::refreshName()
{
    const LightDevice* light = lightDevice();
    const QString name = light != nullptr ? light->name() : QString();
    const DeviceRowWidgets& w = m_widgets;
    w.nameLabel->setText(name);
    w.nameLabel->setAccessibleName(name);
    // The row may show it cut short.
    w.nameLabel->setToolTip(name);
    DeviceRowLayout::nameControls(w, name);
    // The favourite buttons and the power button's description name the light too.
    updateFavorites();
    refreshValueControls();
    // The notice may not exist, hence the test. Its button is named here with the light, so that
    // assistive tools can tell the buttons of several rows apart.
    if (FirmwareUpdateOverlayView* notice = m_overlays->firmwareUpdateOverlay()) {
        notice->button()->setAccessibleName(tr("Update firmware of %1").arg(name));
    }
}

// Value controls -------------------------------------------------------------------------------------------------

template <typename Edit> void VantorTableCellView::editValues(Edit edit)
{
    // The edit runs only for a light that has working values; otherwise the user's action is
    // dropped. The values are handed over as const, so an edit can read them but has to write
    // through the light's setters.
    LightDevice* light = lightDevice();
    if (light != nullptr && light->currentLightValues() != nullptr) {
        edit(*light, std::as_const(*light->currentLightValues()));
    }
}

template <typename Value>
void VantorTableCellView::stepColour(Value (LightValues::*read)() const, void (LightDevice::*write)(Value),
                                     const StepRange<Value>& range, StepDirection direction)
{
    // Through the light's own setter, which leaves a running scene before it writes the colour: the linked lights
    // copy each change, and would take the colour up together with the scene this light is leaving.
    editValues([read, write, range, direction](LightDevice& light, const LightValues& values) {
        (light.*write)(range.stepped((values.*read)(), direction));
    });
}

// Reads the light's current temperature, moves it one step down within the range and writes it
// back. The result depends on the light's value and not on the slider's position. The range,
// getter and setter must share one value type, here an integer, or stepColour() does not compile.
// As a made-up example, with a width of 10 and a minimum of 100, 125 becomes 115, then 105, then
// 100, where it stays.
void VantorTableCellView::decreaseColorTemperature()
{
    stepColour(&LightValues::temperature, &LightDevice::setColorTemperature, DeviceRowSteps::temperature,
               StepDirection::down);
}

void VantorTableCellView::increaseColorTemperature()
{
    stepColour(&LightValues::temperature, &LightDevice::setColorTemperature, DeviceRowSteps::temperature,
               StepDirection::up);
}

void VantorTableCellView::decreaseHue()
{
    stepColour(&LightValues::hue, &LightDevice::setHue, DeviceRowSteps::hue, StepDirection::down);
}

void VantorTableCellView::increaseHue()
{
    stepColour(&LightValues::hue, &LightDevice::setHue, DeviceRowSteps::hue, StepDirection::up);
}

void VantorTableCellView::decreaseSaturation()
{
    stepColour(&LightValues::saturation, &LightDevice::setSaturation, DeviceRowSteps::saturation, StepDirection::down);
}

void VantorTableCellView::increaseSaturation()
{
    stepColour(&LightValues::saturation, &LightDevice::setSaturation, DeviceRowSteps::saturation, StepDirection::up);
}

void VantorTableCellView::decreaseBrightness()
{
    // Writes with setBrightness(), not with the setBrightnessUpToMaximum() that the slider uses:
    // the step is held in the transformer's range here, and in the light's own range by the
    // setter.
    editValues([](LightDevice& light, const LightValues& values) {
        light.setBrightness(DeviceRowSteps::brightness.stepped(values.brightness(), StepDirection::down));
    });
}

void VantorTableCellView::increaseBrightness()
{
    editValues([](LightDevice& light, const LightValues& values) {
        light.setBrightness(DeviceRowSteps::brightness.stepped(values.brightness(), StepDirection::up));
    });
}

void VantorTableCellView::powerButtonToggled(bool on)
{
    editValues([on](LightDevice& light, const LightValues& values) {
        // A toggle that only repeats the light's state is not sent on.
        if (values.lightIsOn() != on) {
            light.setPowerOn(on);
        }
    });
    // The button shows the light's state: a light without values takes no toggle.
    refreshValueControls();
}

void VantorTableCellView::setHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    LightDevice* light = lightDevice();
    if (light == nullptr) {
        return;
    }
    // An unusable colour is logged and dropped before it reaches the light, which keeps the colour
    // it has.
    if (!colour.isValid()) {
        LD_LOG(Debug, UserInterface,
               QStringLiteral("could not convert to RGB color in %1")
                   .arg(QStringLiteral("setHueSaturationBasedColor(_:useBrightness:)")));
        return;
    }
    // The light's own edit leaves white mode as well, so that a colour picked for a strip in white mode shows.
    light->setHueSaturationBasedColor(colour, useBrightness);
}

void VantorTableCellView::colorPickerDidChange(LumidockColorPicker*, const QColor& color)
{
    setHueSaturationBasedColor(color, false);
}

std::optional<QColor> VantorTableCellView::colorPickerNormalizeColor(LumidockColorPicker*, const QColor& color)
{
    return DeviceRowDisplay::normalizedPickerColor(color);
}

// Status icons, overlays and settings -----------------------------------------------------------------------------

void VantorTableCellView::updateStatusIcon(StatusIcon icon)
{
    m_statusIcons->update(icon);
}

bool VantorTableCellView::isActivatingScene() const
{
    return DeviceRowDisplay::isActivatingScene(lightDevice());
}

void VantorTableCellView::sceneUploadDidChange(const QString& name, const QVariantMap& userInfo)
{
    // A notification without this key yields a null pointer, which the test below turns away.
    const auto* device = userInfo.value(DeviceNotifications::deviceKey).value<LightDevice*>();
    const std::optional<QString> serial = serialNumberOf(device);
    // Only this row's own light object: another object for the same light (one being replaced) does not count.
    if (device == nullptr || device != lightDevice() || !serial || serialNumberOf(lightDevice()) != serial) {
        return;
    }
    // The row observes just two names, so the one that is not the start of an upload is its end
    // and hides the progress.
    showActivatingSceneProgress(name == DeviceNotifications::willUploadScene);
}

void VantorTableCellView::showActivatingSceneProgress(bool show)
{
    const LightDevice* light = lightDevice();
    // A light that switches script scenes fast gets no progress shown. The test applies to showing
    // only: hiding passes through, so that a progress already on the row can still be removed.
    if (show && light != nullptr && light->fastSwitchesJavascriptScenes()) {
        return;
    }
    m_overlays->showActivatingSceneProgress(show);
}

void VantorTableCellView::showFirmwareUpdateOverlay(bool show)
{
    m_overlays->showFirmwareUpdateOverlay(show);
    // The notice's button takes its accessible name from refreshName(), so that has to run once
    // the notice is there.
    refreshName();
}

void VantorTableCellView::refreshApiAccess()
{
    // A light whose interface is disabled takes no commands; the overlays disable the row's controls besides.
    const bool takesCommands = !apiAccessDisabled();
    const DeviceRowWidgets& w = m_widgets;
    // Mostly containers are switched, since Qt disables the children of a disabled widget with it.
    // The brightness line is reached through its slider's parent. The settings and menu buttons
    // are not in the list, so this function leaves them as they are.
    for (QWidget* control : {static_cast<QWidget*>(w.powerButton), w.temperatureLine, w.colorLine,
                             w.brightnessSlider->parentWidget(), w.favoritesLine}) {
        control->setEnabled(takesCommands);
    }
}

void VantorTableCellView::refreshChangeNotTaken()
{
    const LightDevice* light = lightDevice();
    m_widgets.changeNotTakenLabel->setVisible(light != nullptr && light->changeNotTaken());
}

void VantorTableCellView::openDeviceSettings(DeviceSettingsTab tab, bool startFirmwareUpdate)
{
    LightDevice* light = lightDevice();
    if (light == nullptr) {
        return;
    }
    // Posted before the window opens, because the opener returns only after the window has closed
    // and the notice would come too late.
    m_services.interface.notificationCenter.post(InterfaceNotifications::willOpenDeviceSettings, light);
    // The update is started from the general tab, so asking for it overrides the tab: Scenes with
    // startFirmwareUpdate set still opens General.
    m_services.openDeviceSettings(*light, startFirmwareUpdate ? DeviceSettingsTab::General : tab, startFirmwareUpdate);
}

void VantorTableCellView::openDeviceSettingsAndStartFirmwareUpdate()
{
    openDeviceSettings(DeviceSettingsTab::General, true);
}

void VantorTableCellView::openGeneralSettings()
{
    openDeviceSettings(DeviceSettingsTab::General, false);
}

void VantorTableCellView::beginRename()
{
    const LightDevice* light = lightDevice();
    if (light == nullptr) {
        return;
    }
    // The label makes room for the editor and stays hidden until the editor reports that it has
    // finished.
    m_widgets.nameLabel->hide();
    m_widgets.nameEditor->begin(light->name());
}

void VantorTableCellView::changeEvent(QEvent* event)
{
    TableCellView::changeEvent(event);
    // A row inside a window hears of a new application palette only as a change of its own palette, passed down from
    // the window; its card colours are its own and must be derived again. Setting them sends one more change, which
    // finds them derived already and stops.
    if (event->type() == QEvent::PaletteChange) {
        DeviceRowLayout::colourRow(*this);
    }
}

void VantorTableCellView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once while the menu stays open, so the menu must outlive this handler; it
    // belongs to m_menu and not to the event.
    m_menu->menu()->popup(event->globalPos());
    event->accept();
}
