#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

class LightDevice;
class LightPresentation;
class LumidockColorPicker;
class TooltipSlider;
class QWidget;

// What a light row shows of its light, computed afresh from the light on every call: the power button's image and
// tool tip, the colour of the brightness track, the settings button's image, the colour of a colour light, and
// which controls and strips the row has. Without a light each answers its fallback. The row calls these whenever an
// input changes; the functions keep no state.
class DeviceRowDisplay final {
public:
    DeviceRowDisplay() = delete;

    // White lights (the key and ring lights) show a temperature slider, Strano strips a colour picker; any other
    // light is shown as a white light without its plate colour.
    enum class Family { white, strano, other };
    static Family family(const LightDevice& light);

    // The kind of row a light gets in the list: the rich row of a white light, of a strip without and of a strip with
    // its scene favourites, each laid out to its fixed height below; the plain row (PlainDeviceCell) for a light of
    // no known family. The list sizes itself from these heights (VantorTableCellView::maker answers them), so every
    // row must be laid out to exactly its kind's.
    enum class RowKind { white, strip, stripWithScenes, plain };
    static RowKind rowKind(const LightDevice& light);
    static constexpr int whiteRowHeight = 135;
    static constexpr int stripRowHeight = 167;
    static constexpr int stripWithScenesRowHeight = 185;
    // The rich row's height for the light: a strip's by its scenes, any other's (also without a light) a white
    // light's, as the row shows them as white lights.
    static int rowHeight(const LightDevice* light);
    // The height the list counts for the light's row: its kind's; nothing for the plain row, which the list leaves out
    // of its height.
    static std::optional<int> listedRowHeight(const LightDevice& light);

    // The plate behind the power symbol of a lit light: the temperature track's colour at the slider's value for a
    // white light, the first scene step's colour (else the picker's hue and saturation) at full brightness for a
    // strip, light grey otherwise or where the control is missing. Nothing while the light is off.
    static std::optional<QColor> powerPlateColor(const LightDevice* light, const TooltipSlider* temperatureSlider,
                                                 const LumidockColorPicker* colorPicker);
    // "off_nobg" alone in the button's text colour for a light that is off, read from the button's palette each time
    // it is drawn (so that it reads on any theme, also after a change of scheme), else the symbol in dark grey on the
    // plate; either greyed on a disabled button.
    static QIcon powerButtonIcon(const LightDevice* light, const TooltipSlider* temperatureSlider,
                                 const LumidockColorPicker* colorPicker, const QWidget* button);
    static std::optional<QString> powerButtonToolTip(const LightDevice* light);
    // What the power button does, naming the light (the tool tip names the product): a screen reader tells the rows'
    // buttons apart by it. Empty without a light or its values.
    static QString powerButtonDescription(const LightDevice* light);

    static bool colorTemperatureMode(const LightDevice* light);
    static bool showScenes(const LightDevice* light);
    static QColor brightnessColor(const LightDevice* light, const TooltipSlider* temperatureSlider);
    static QString deviceSettingsButtonImageName(const LightDevice* light);
    // The light's colour with its brightness; nothing in white-temperature mode.
    static std::optional<QColor> hueSaturationBasedColor(const LightDevice* light);
    static bool apiAccessDisabled(const LightDevice* light);

    // Whether a script scene is on its way to a strip of script scenes that does not switch them fast: its working
    // values differ from those it confirmed and no hold keeps them back (LightValuesHold).
    static bool isActivatingScene(const LightDevice* light);
    // Brightness slider positions: the highest the light takes (its maximum brightness, the power supply's limit
    // where that limits it; the slider goes no further), nothing without a light; and where its "MAX" mark stands
    // (the supply's rule may show none), nothing without power info.
    static std::optional<double> brightnessLimit(const LightDevice* light);
    static std::optional<double> brightnessMaxStop(const LightDevice* light);
    // The colour the colour picker shows for a colour: the one the light would take, in its own units (whole degrees
    // of hue from 1, whole percent of saturation and brightness); white and unconvertible colours as they are.
    static QColor normalizedPickerColor(const QColor& colour);

    // The status icons of the title line, in their order there.
    enum class StatusIcon { wifi, remoteControl, battery, usbConnection, powerMode };
    struct StatusImage {
        std::optional<QString> imageName;
        std::optional<QString> toolTip;
    };
    // The light's image and tool tip for the icon; nothing for either without a light or its presentation.
    static StatusImage statusImage(StatusIcon icon, const LightDevice* light, const LightPresentation* presentation);
};
