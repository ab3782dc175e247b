#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Why a light's values could not be read; the code of each is its position. Only the first six are raised when
// reading; the others belong to the scene and colour parsing of the same family.
enum class LightValuesError {
    IncorrectNumberOfLights,
    IncorrectNumberOfScenes,
    MissingSceneName,
    MissingSceneIdentifier,
    MissingSceneBrightness,
    MissingSceneInMetadata,
    MissingSceneColors,
    MissingSceneDuration,
    MissingSceneTransition,
    InvalidColorString,
};

// The live state of one light: on or off, brightness, white temperature or colour, the scene it plays and the
// brightness limits that apply to it. It is the body of GET and PUT /velbrin/lights; each light keeps the values it
// last confirmed and a working copy the user edits, and uploads while the two are not isEqual().
//
// The limits never travel to the light. They hold what is set through the record: a brightness above the maximum is
// cut back to it, and switching on lifts a brightness below the minimum to it; there is no other lower bound. Reading
// sets them after the light's report was read (so the confirmed values keep what the light said), and the light's
// edits (LightEditor) set them to the light's range of the moment before they write, so that the record and the
// light's editors hold to the same range.
class LightValues final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightValues)
    Q_PROPERTY(
        double minimumBrightness READ minimumBrightness WRITE setMinimumBrightness NOTIFY minimumBrightnessChanged)
    Q_PROPERTY(
        double maximumBrightness READ maximumBrightness WRITE setMaximumBrightness NOTIFY maximumBrightnessChanged)
    // 1 on, 0 off; a light may report other integers, which count as off.
    Q_PROPERTY(qint64 on READ on WRITE setOn NOTIFY onChanged)
    Q_PROPERTY(bool temperatureBased READ temperatureBased WRITE setTemperatureBased NOTIFY temperatureBasedChanged)
    // Mired.
    Q_PROPERTY(qint64 temperature READ temperature WRITE setTemperature NOTIFY temperatureChanged)
    Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY hueChanged)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY saturationChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    // Null when the light plays no scene.
    Q_PROPERTY(LightScene* scene READ scene NOTIFY sceneChanged)
    Q_PROPERTY(bool lightIsOn READ lightIsOn WRITE setLightIsOn NOTIFY lightIsOnChanged)
    // The scene's id and name; absent without a scene.
    Q_PROPERTY(std::optional<QString> sceneIdentifier READ sceneIdentifier NOTIFY sceneIdentifierChanged)
    Q_PROPERTY(std::optional<QString> sceneName READ sceneName NOTIFY sceneNameChanged)

public:
    // Off, white at 250 mired, brightness 0, limits from the minimum (the user's "enforcedBrightnessMinimum") to
    // 100; then white or colour as asked.
    LightValues(bool temperatureBased, double minimumBrightness, QObject* parent = nullptr);
    // Colour values playing the scene.
    LightValues(std::unique_ptr<LightScene> scene, double minimumBrightness, QObject* parent = nullptr);
    // Colour values of the colour in the light's units, stored as they are (no brightness limit); nothing when the
    // colour has no light units.
    static std::unique_ptr<LightValues> fromColor(const QColor& colour, double minimumBrightness,
                                                  QObject* parent = nullptr);
    ~LightValues() override;

    static QString errorDescription(LightValuesError error);

    // Reads a lights body; with options.ignoreTemperature a reported temperature is not read. The limits become the
    // options' device limits after the light was read, so a reported brightness above them is kept.
    static Decoded<LightValues> decode(const QByteArray& bytes, const DecodingOptions& options);
    static Decoded<LightValues> fromJson(const Json& json, const DecodingOptions& options);

    // The lights body: a scene light when the scene has steps, else a white or a colour light. Fails when a value
    // cannot be written (a number that is not finite).
    std::optional<Json> toJson(QString* error = nullptr) const;
    // The body of PUT /velbrin/lights; logs and answers nothing when it cannot be written.
    std::optional<QByteArray> encodeRequest() const;

    std::unique_ptr<LightValues> copy() const;
    // The limits never take part; with a scene on both sides the scenes decide instead of the colour fields.
    bool isEqual(const LightValues& other, bool ignoringOn = false, bool ignoringBrightness = false,
                 bool ignoringSceneName = false) const;

    // The colour of the hue and saturation (with the brightness when asked); nothing for white light.
    std::optional<QColor> hueSaturationBasedColor(bool useBrightness) const;

    // Back to 250 mired and hue and saturation 0, announcing only the fields that change.
    void resetColorForScene();

    double minimumBrightness() const { return m_minimumBrightness; }
    void setMinimumBrightness(double minimumBrightness);
    double maximumBrightness() const { return m_maximumBrightness; }
    void setMaximumBrightness(double maximumBrightness);
    qint64 on() const { return m_on; }
    void setOn(qint64 on);
    bool temperatureBased() const { return m_temperatureBased; }
    void setTemperatureBased(bool temperatureBased);
    qint64 temperature() const { return m_temperature; }
    void setTemperature(qint64 temperature);
    double hue() const { return m_hue; }
    void setHue(double hue);
    double saturation() const { return m_saturation; }
    void setSaturation(double saturation);
    double brightness() const { return m_brightness; }
    // Stores the value, cut back to the maximum brightness; there is no lower bound here.
    void setBrightness(double brightness);
    // Read-only through read-only values: a light hands its values out that way to whoever only reads them.
    const LightScene* scene() const { return m_scene.get(); }
    LightScene* scene() { return m_scene.get(); }
    void setScene(std::unique_ptr<LightScene> scene);

    bool lightIsOn() const { return m_on == 1; }
    // Switching on lifts a brightness below the minimum to the minimum (through setBrightness()).
    void setLightIsOn(bool lightIsOn);
    std::optional<QString> sceneIdentifier() const;
    std::optional<QString> sceneName() const;

signals:
    void minimumBrightnessChanged();
    void maximumBrightnessChanged();
    void onChanged();
    void temperatureBasedChanged();
    void temperatureChanged();
    void hueChanged();
    void saturationChanged();
    void brightnessChanged();
    void sceneChanged();
    void lightIsOnChanged();
    void sceneIdentifierChanged();
    void sceneNameChanged();

private:
    double m_minimumBrightness;
    double m_maximumBrightness = 100.0;
    qint64 m_on = 0;
    bool m_temperatureBased = true;
    qint64 m_temperature = 250;
    double m_hue = 0.0;
    double m_saturation = 0.0;
    double m_brightness = 0.0;
    std::unique_ptr<LightScene> m_scene;
};
