#pragma once

#include "ui/colorpicker/LumidockColorPickerDelegate.h"
#include "ui/kit/Observations.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <optional>

class LightDevice;
class SliderTooltipManager;
class TooltipSlider;
struct GeneralSettingsWidgets;

// The power-on rows of the general tab: how the light starts when it is powered (its last state, or the defaults
// below), and the defaults: a white temperature (key and ring lights) or a colour (strips), and a brightness. Every
// edit goes straight into the light's working settings, from which the light uploads on its next tick; the controls
// follow those settings, also when the light replaces them.
//
// The brightness track takes the power-on white or colour (brightnessColor), and the colour picker is told what the
// light will really store of a picked colour: its hue in whole degrees, saturation and brightness in whole percent.
class PowerOnSettingsRows final : public QObject, public LumidockColorPickerDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PowerOnSettingsRows)
    Q_PROPERTY(QColor brightnessColor READ brightnessColor NOTIFY brightnessColorChanged)

public:
    // The widgets and the tooltip manager outlive the rows.
    PowerOnSettingsRows(const GeneralSettingsWidgets& widgets, SliderTooltipManager& tooltips,
                        QObject* parent = nullptr);
    ~PowerOnSettingsRows() override;

    // Follows the light's settings; none forgets the light.
    void setLight(LightDevice* light);

    QColor brightnessColor() const;
    // The power-on colour; none without a light, its settings, or for a power-on white.
    std::optional<QColor> hueSaturationBasedColor() const;
    // Writes the colour with its brightness (within the light's range); none is ignored.
    void setHueSaturationBasedColor(const std::optional<QColor>& colour);

    void setPowerOnBehavior(int popUpIndex);

    // The picker never changes the default brightness.
    void colorPickerDidChange(LumidockColorPicker* picker, const QColor& color) override;
    std::optional<QColor> colorPickerNormalizeColor(LumidockColorPicker* picker, const QColor& color) override;

signals:
    void brightnessColorChanged();

private:
    void connectControls();
    void sliderValueChanged(TooltipSlider* slider);
    void refreshBehavior();
    void refreshTemperature();
    void refreshColor();
    void refreshBrightness();

    const GeneralSettingsWidgets& m_widgets;
    SliderTooltipManager& m_tooltips;
    QPointer<LightDevice> m_light;
    Observations m_observations;
};
