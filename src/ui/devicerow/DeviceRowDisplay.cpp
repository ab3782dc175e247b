/*
 * Decides what a light's row shows: its height, the power button's look and texts, the slider
 * colours and limits, and the status images. The answers are worked out afresh from the light, its
 * presentation and the row's controls, and nothing is kept between calls, so a change shows only
 * once they are asked for again. family() is the base of the row kinds and colours. A missing
 * light or missing values give a neutral answer, such as none, white or an empty text, rather than
 * an error.
 */
#include "ui/devicerow/DeviceRowDisplay.h"

#include "devices/light/LightDevice.h"
#include "devices/products/ProductFamilies.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/colour/ColourHelpers.h"
#include "foundation/logging/Logger.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/kit/ViewHelpers.h"
#include "ui/presentation/LightPresentation.h"
#include "ui/sliders/TooltipSlider.h"

#include <QCoreApplication>

namespace {

const QString offImageName = QStringLiteral("off_nobg");

// Null both for no light and for a light without current values, so callers need a single check;
// past it, the light itself is known not to be null.
const LightValues* valuesOf(const LightDevice* light)
{
    return light != nullptr ? light->currentLightValues() : nullptr;
}

// The colour of the first step of the scene the light plays, at full brightness.
std::optional<QColor> firstSceneColour(const LightValues& values)
{
    // The empty check has to come before constFirst(), which must not be called on an empty list.
    // With none returned, the callers fall back to a colour that does not come from a scene.
    const LightScene* scene = values.scene();
    if (scene == nullptr || scene->scene().isEmpty()) {
        return std::nullopt;
    }
    const SceneElement* first = scene->scene().constFirst();
    return ColourHelpers::fromVelbrinHsb(first->hue(), first->saturation(), first->brightness(), false);
}

QColor trackColour(const TooltipSlider& slider, double value)
{
    return slider.cell().knobColor(value);
}

const PowerInfo* powerInfoOf(const LightDevice* light)
{
    return light != nullptr && light->currentAccessoryInfo() != nullptr ? light->currentAccessoryInfo()->powerInfo()
                                                                        : nullptr;
}

// Uses the same transformer as brightnessLimit(), so the stop and the limit lie on one scale and
// can be compared.
std::optional<double> brightnessPosition(const std::optional<int>& brightness)
{
    if (!brightness) {
        return std::nullopt;
    }
    return ValueTransformer::floatingValue(BrightnessValueTransformer().transformedValue(*brightness));
}

} // namespace

DeviceRowDisplay::Family DeviceRowDisplay::family(const LightDevice& light)
{
    // A family added to the products without a row of its own here fails to compile.
    switch (light.productTraits().family) {
    case ProductFamily::vantor:
        return Family::white;
    // Both strano families share their rows and colours; isActivatingScene() tells them apart by a
    // check of its own.
    case ProductFamily::strano:
    case ProductFamily::stranoQuen:
        return Family::strano;
    case ProductFamily::none:
        break;
    }
    return Family::other;
}

DeviceRowDisplay::RowKind DeviceRowDisplay::rowKind(const LightDevice& light)
{
    switch (family(light)) {
    case Family::white:
        return RowKind::white;
    case Family::strano:
        // Scenes matter only within this family: a white light that supports them keeps the white
        // row. The height follows this choice, so a strip that gains or loses scene support
        // changes its height too.
        return showScenes(&light) ? RowKind::stripWithScenes : RowKind::strip;
    case Family::other:
        break;
    }
    return RowKind::plain;
}

// No light, and a light of the plain kind, get the white row's height, so the answer is always
// usable as a height.
int DeviceRowDisplay::rowHeight(const LightDevice* light)
{
    if (light == nullptr) {
        return whiteRowHeight;
    }
    switch (rowKind(*light)) {
    case RowKind::strip:
        return stripRowHeight;
    case RowKind::stripWithScenes:
        return stripWithScenesRowHeight;
    case RowKind::white:
    case RowKind::plain:
        break;
    }
    return whiteRowHeight;
}

std::optional<int> DeviceRowDisplay::listedRowHeight(const LightDevice& light)
{
    // None tells the caller that the light has no row kind of its own, which rowHeight() would
    // hide behind the white row's height.
    if (rowKind(light) == RowKind::plain) {
        return std::nullopt;
    }
    return rowHeight(&light);
}

// None stands for a light that is off or has no values; a light that is on always gets a colour,
// light grey where nothing better is known.
std::optional<QColor> DeviceRowDisplay::powerPlateColor(const LightDevice* light,
                                                        const TooltipSlider* temperatureSlider,
                                                        const LumidockColorPicker* colorPicker)
{
    const LightValues* values = valuesOf(light);
    if (values == nullptr || !values->lightIsOn()) {
        return std::nullopt;
    }
    switch (family(*light)) {
    case Family::white:
        // Taken from where the slider stands, not from the light's temperature as
        // brightnessColor() does, so the plate matches the knob.
        return temperatureSlider != nullptr ? trackColour(*temperatureSlider, temperatureSlider->doubleValue())
                                            : QColor(Qt::lightGray);
    case Family::strano:
        // A playing scene goes before the picker's colour, which is only asked when the scene
        // gives none.
        if (const std::optional<QColor> sceneColour = firstSceneColour(*values)) {
            return sceneColour;
        }
        if (colorPicker != nullptr && colorPicker->color().isValid()) {
            const QColor well = colorPicker->color().toHsv();
            // Hue and saturation are kept and the value is raised to full, so a dark colour still
            // gives a bright plate: (0.6, 0.5, 0.2) becomes (0.6, 0.5, 1.0). Qt reports hue -1 for
            // a grey; max() makes it 0, which shows no difference at saturation 0.
            return QColor::fromHsvF(std::max(0.0F, well.hsvHueF()), well.hsvSaturationF(), 1.0F);
        }
        return QColor(Qt::lightGray);
    case Family::other:
        break;
    }
    return QColor(Qt::lightGray);
}

QIcon DeviceRowDisplay::powerButtonIcon(const LightDevice* light, const TooltipSlider* temperatureSlider,
                                        const LumidockColorPicker* colorPicker, const QWidget* button)
{
    return ViewHelpers::powerIcon(offImageName, powerPlateColor(light, temperatureSlider, colorPicker), button);
}

std::optional<QString> DeviceRowDisplay::powerButtonToolTip(const LightDevice* light)
{
    const LightValues* values = valuesOf(light);
    if (values == nullptr) {
        return std::nullopt;
    }
    const bool on = values->lightIsOn();
    // A product not named by its family takes the general text with its type name, though its row
    // and colours still follow family().
    const Family kind = light->productTraits().namedByFamily ? family(*light) : Family::other;
    if (kind == Family::white) {
        //: WifiAccessory_Button_On / WifiAccessory_Button_Off
        return on ? QCoreApplication::translate("VantorTableCellView", "Switch Vantor off",
                                                "Vantor power button tool tip if on")
                  : QCoreApplication::translate("VantorTableCellView", "Switch Vantor on",
                                                "Vantor power button tool tip if off");
    }
    if (kind == Family::strano) {
        //: WifiAccessoryStrano_Button_On / WifiAccessoryStrano_Button_Off
        return on ? QCoreApplication::translate("VantorTableCellView", "Switch Strano off",
                                                "Strano power button tool tip if on")
                  : QCoreApplication::translate("VantorTableCellView", "Switch Strano on",
                                                "Strano power button tool tip if off");
    }
    //: WifiAccessoryLight_Button_On / WifiAccessoryLight_Button_Off
    const QString format =
        on ? QCoreApplication::translate("VantorTableCellView", "Switch %1 off",
                                         "Any light (Strano, Vantor, Vantor Vell, etc) power button tool tip if on")
           : QCoreApplication::translate("VantorTableCellView", "Switch %1 on",
                                         "Any light (Strano, Vantor, Vantor Vell, etc) power button tool tip if off");
    return format.arg(light->typeName());
}

QString DeviceRowDisplay::powerButtonDescription(const LightDevice* light)
{
    const LightValues* values = valuesOf(light);
    if (values == nullptr) {
        return {};
    }
    const QString format =
        values->lightIsOn()
            ? QCoreApplication::translate("VantorTableCellView", "Switch %1 off",
                                          "description of a light row's power button while the light is on (its name)")
            : QCoreApplication::translate(
                  "VantorTableCellView", "Switch %1 on",
                  "description of a light row's power button while the light is off (its name)");
    // Puts in the light's own name where the tool tip has its family or type, so two lights of one
    // type can be told apart.
    return format.arg(light->name());
}

bool DeviceRowDisplay::colorTemperatureMode(const LightDevice* light)
{
    // Only the strano family is left out: no light and a light of no known family count as
    // temperature lights.
    return light == nullptr || family(*light) != Family::strano;
}

bool DeviceRowDisplay::showScenes(const LightDevice* light)
{
    // Does not look at the family; rowKind() does that before it asks.
    return light != nullptr && light->supportsScenes();
}

QColor DeviceRowDisplay::brightnessColor(const LightDevice* light, const TooltipSlider* temperatureSlider)
{
    const LightValues* values = valuesOf(light);
    if (values == nullptr) {
        return Qt::white;
    }
    const Family kind = family(*light);
    if (temperatureSlider != nullptr && kind == Family::white) {
        // The temperature is first turned into a slider position, as the slider's colours are
        // looked up by position. Where that yields no number, the colour is white.
        const std::optional<double> position = ValueTransformer::floatingValue(
            ColorTemperatureValueTransformer().transformedValue(QVariant::fromValue(values->temperature())));
        return position ? trackColour(*temperatureSlider, *position) : QColor(Qt::white);
    }
    if (kind == Family::strano) {
        if (const std::optional<QColor> sceneColour = firstSceneColour(*values)) {
            return *sceneColour;
        }
        return ColourHelpers::fromVelbrinHsb(values->hue(), values->saturation(), values->brightness(), true)
            .value_or(QColor(Qt::white));
    }
    // Reached by lights of no known family, and by a white light when no slider was given.
    return Qt::white;
}

QString DeviceRowDisplay::deviceSettingsButtonImageName(const LightDevice* light)
{
    return light != nullptr && light->isFirmwareUpdateAvailable() ? QStringLiteral("devicesettings_update")
                                                                  : QStringLiteral("devicesettings");
}

std::optional<QColor> DeviceRowDisplay::hueSaturationBasedColor(const LightDevice* light)
{
    const LightValues* values = valuesOf(light);
    // While the values are temperature based, hue and saturation do not describe the light's
    // colour, so there is none to give.
    if (values == nullptr || values->temperatureBased()) {
        return std::nullopt;
    }
    return ColourHelpers::fromVelbrinHsb(values->hue(), values->saturation(), values->brightness(), true);
}

bool DeviceRowDisplay::apiAccessDisabled(const LightDevice* light)
{
    return light != nullptr && light->apiAccessDisabled();
}

// Inferred rather than reported: the scene counts as being activated while the light's original
// and current values differ. Held values are left out, since a difference then says nothing about
// a scene.
bool DeviceRowDisplay::isActivatingScene(const LightDevice* light)
{
    if (light == nullptr || !isAnyStranoQuenDevice(*light) || light->lightValuesHeld()) {
        return false;
    }
    const LightValues* original = light->originalLightValues();
    const LightValues* current = light->currentLightValues();
    if (original == nullptr && current == nullptr) {
        return false;
    }
    // One side missing counts as a difference, both missing does not. The null checks come first,
    // so isEqual() is only reached with both sides present.
    return original == nullptr || current == nullptr || !original->isEqual(*current);
}

std::optional<double> DeviceRowDisplay::brightnessLimit(const LightDevice* light)
{
    if (light == nullptr) {
        return std::nullopt;
    }
    return ValueTransformer::floatingValue(BrightnessValueTransformer().transformedValue(light->maximumBrightness()));
}

std::optional<double> DeviceRowDisplay::brightnessMaxStop(const LightDevice* light)
{
    // None when any link is missing: the light, its accessory info, its power info or the stop
    // itself.
    const PowerInfo* power = powerInfoOf(light);
    return power != nullptr ? brightnessPosition(power->maxBrightnessStop(light->supportsProperPowerMode()))
                            : std::nullopt;
}

QColor DeviceRowDisplay::normalizedPickerColor(const QColor& colour)
{
    if (!colour.isValid()) {
        LD_LOG(Debug, UserInterface,
               QStringLiteral("could not convert to RGB color in %1")
                   .arg(QStringLiteral("colorPicker(_:normalizeColor:)")));
        return colour;
    }
    // Takes the colour through light values and back, so the picker ends up with a colour as the
    // light's values express it. Where that gives no values, temperature based ones or no colour,
    // the picked colour is kept, converted to RGB.
    const std::unique_ptr<LightValues> values = LightValues::fromColor(colour.toRgb(), 0.0);
    if (!values || values->temperatureBased()) {
        return colour.toRgb();
    }
    return ColourHelpers::fromVelbrinHsb(values->hue(), values->saturation(), values->brightness(), true)
        .value_or(colour.toRgb());
}

DeviceRowDisplay::StatusImage DeviceRowDisplay::statusImage(StatusIcon icon, const LightDevice* light,
                                                            const LightPresentation* presentation)
{
    // Answered before the presentation is checked, as this image comes from the light itself and
    // must work without one.
    if (icon == StatusIcon::remoteControl) {
        return light != nullptr ? StatusImage{light->connectedRemoteControlImageName(), light->remoteControlTooltip()}
                                : StatusImage{};
    }
    if (presentation == nullptr) {
        return {};
    }
    switch (icon) {
    case StatusIcon::wifi:
        return {presentation->wifiSignalStrengthImageName(), presentation->wifiInfoTooltip()};
    case StatusIcon::battery:
        return {presentation->batteryImageName(), presentation->batteryTooltip()};
    case StatusIcon::usbConnection:
        return {presentation->usbConnectionImageName(), presentation->usbConnectionTooltip()};
    case StatusIcon::powerMode:
        return {presentation->powerModeImageName(), presentation->powerModeTooltip()};
    // Already answered above; listed so that the switch names each icon.
    case StatusIcon::remoteControl:
        break;
    }
    return {};
}
