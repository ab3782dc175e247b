#pragma once

#include <QColor>
#include <QtGlobal>

#include <memory>

class DocumentExchange;
class LightDevice;
class LightScene;
class LightSettings;
class LightValues;

// Edits a light's working copies. The setters change the working light values or settings only, and nothing without
// the copy they edit; the update cycle uploads whatever an edit made differ from the confirmed copies, nothing here
// sends. Brightnesses are clamped to the light's range (minimum first, maximum last: LightCapabilities decides it,
// the power supply's limit included), the indicator LEDs to 3...100. Editors outside the light change its records
// only through these.
//
// Main thread only; it lives as long as its light.
class LightEditor final {
public:
    // The documents are the light's own, the only way in to its records for writing.
    LightEditor(LightDevice& light, DocumentExchange& documents);
    LightEditor(const LightEditor&) = delete;
    LightEditor& operator=(const LightEditor&) = delete;

    // The on state of the working light values; false and nothing without them. Switching on lifts a brightness
    // below the light's minimum to it (the record's rule, the maximum last). Toggling posts "lightsDidSwitch".
    bool powerOn() const;
    void setPowerOn(bool powerOn);
    void toggleOnOff();

    // Temperature, hue and saturation leave the scene.
    void setColorTemperature(qint64 temperature);
    // Ends the scene the light plays; its colour stays as the scene left it.
    void leaveScene();
    // Ends a scene the light has not taken for the colour the light confirmed (white or hue and saturation), which is
    // the one it still shows; every other working value stays, with whatever edit of it waits to go out.
    void leaveSceneForConfirmedColour();
    void setHue(double hue);
    void setSaturation(double saturation);
    void setBrightness(double brightness);
    // The brightness as the working values take it: cut back to the light's maximum, with no lower bound. A slider
    // writes so: its bottom is 0, whatever the light's minimum (which holds when the light is switched on).
    void setBrightnessUpToMaximum(double brightness);
    // Plays the scene, when it is of the kind the light renders (script scenes or colour steps); else nothing.
    void setScene(std::unique_ptr<LightScene> scene);
    void setDefaultColorTemperature(int temperature);
    void setDefaultHue(double hue);
    void setDefaultSaturation(double saturation);
    void setDefaultBrightness(double brightness);
    void setEnergySavingBrightness(double brightness);
    void setWiFiLEDBrightness(int brightness);
    void setFavouriteLEDBrightness(int brightness);
    void setPowerOnBehavior(int behavior);
    void setBypassBattery(bool bypass);
    // Saving energy also turns the light's Wi-Fi off.
    void setEnergySavingEnabled(bool enabled);
    void setEnergySavingBrightnessAdjustmentEnabled(bool enabled);
    // Only one of the levels offered (LightSettings::energySavingMinimumBatteryLevels); others change nothing.
    void setEnergySavingMinimumBatteryLevel(int level);
    // The light level the paired remote's automatic brightness aims at; nothing without the remote's settings.
    void setRemoteTargetLuxValue(int lux);
    // The colour's hue and saturation (and brightness when asked), leaving white mode and the scene.
    void setHueSaturationBasedColor(const QColor& colour, bool useBrightness);
    // The same for the power-on colour of the working settings.
    void setDefaultHueSaturationBasedColor(const QColor& colour, bool useBrightness);

    // The brightness of an indicator the light does not have reads as 100. Writes replace the entry ("wifi";
    // "favourite1" then "favourite2") when the working settings have it, unclamped.
    int wiFiLEDIndicatorBrightness() const;
    void setWiFiLEDIndicatorBrightness(int brightness);
    // The mean of the two favourite indicators, rounded toward zero.
    int favouriteLEDIndicatorBrightness() const;
    void setFavouriteLEDIndicatorBrightness(int brightness);
    // Whether a write of the brightness reaches the working settings: they have the Wi-Fi entry, or one of the two
    // favourite entries. Without one, nothing is written (the light is never sent an entry it did not report).
    bool hasWiFiLEDIndicatorSetting() const;
    bool hasFavouriteLEDIndicatorSetting() const;

private:
    // The light's working values, which the edits here are the ones to change, their limits set to the light's range
    // of the moment.
    LightValues* workingValues() const;
    LightSettings* workingSettings() const;

    LightDevice& m_light;
    DocumentExchange& m_documents;
};
