#pragma once

class BrightnessSlider;
class ColorTemperatureSlider;
class LumidockColorPicker;
class QToolButton;

// The colour controls a light row and the power-on settings both show: the white temperature, the colour with its
// hue and saturation steps, and the brightness, each slider between its step buttons. Both sets of widgets start
// from these.
struct LightColourControls {
    QToolButton* decreaseTemperatureButton = nullptr;
    ColorTemperatureSlider* temperatureSlider = nullptr;
    QToolButton* increaseTemperatureButton = nullptr;

    LumidockColorPicker* colorPicker = nullptr;
    QToolButton* decreaseHueButton = nullptr;
    QToolButton* increaseHueButton = nullptr;
    QToolButton* decreaseSaturationButton = nullptr;
    QToolButton* increaseSaturationButton = nullptr;

    QToolButton* decreaseBrightnessButton = nullptr;
    BrightnessSlider* brightnessSlider = nullptr;
    QToolButton* increaseBrightnessButton = nullptr;
};
