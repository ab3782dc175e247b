#pragma once

#include "foundation/json/JsonCoding.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// One colour step of a classic scene: a colour in the light's units (hue in degrees, saturation and brightness in
// percent), how long it is shown and how long the change to it takes. No field is limited to its range: the number
// stored is the number written back.
class SceneElement final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneElement)
    Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY hueChanged)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY saturationChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(double durationMs READ durationMs WRITE setDurationMs NOTIFY durationMsChanged)
    Q_PROPERTY(double transitionMs READ transitionMs WRITE setTransitionMs NOTIFY transitionMsChanged)

public:
    // The transition lengths the interface offers, in the order it lists them.
    enum class TransitionSpeed { Fast, Medium, Slow, VerySlow };
    static constexpr std::array<TransitionSpeed, 4> allTransitionSpeeds = {
        TransitionSpeed::Fast, TransitionSpeed::Medium, TransitionSpeed::Slow, TransitionSpeed::VerySlow};

    // Seconds: 0.001, 1, 5 and 10 ("fast" is one millisecond, not zero).
    static double rawValue(TransitionSpeed speed);
    // The speed whose raw value equals the number exactly.
    static std::optional<TransitionSpeed> transitionSpeedFromRawValue(double seconds);
    // The element transition of the speed: 1, 1000, 5000 or 10000 ms.
    static double transitionMs(TransitionSpeed speed);
    static QString localizedName(TransitionSpeed speed);

    using List = std::vector<std::unique_ptr<SceneElement>>;

    // Black, shown for 3000 ms with a 1000 ms transition.
    explicit SceneElement(QObject* parent = nullptr);
    ~SceneElement() override;

    // Reads an element object: all five keys are required numbers (integral or not); other keys are ignored.
    static Decoded<SceneElement> fromJson(const Json& json);
    // A step of the colour, shown for 3000 ms with a 1000 ms transition; nothing when the colour has no light units.
    static std::unique_ptr<SceneElement> fromColor(const QColor& colour);
    // The step's colour; without useBrightness at full brightness.
    std::optional<QColor> color(bool useBrightness) const;

    // Reads a list of element objects; the first one that does not read fails the whole list.
    static std::optional<List> listFromJson(const Json& array, QString* error = nullptr);
    // All five keys as numbers.
    Json toJson() const;

    std::unique_ptr<SceneElement> copy() const;
    // All five fields equal as numbers.
    bool isEqual(const SceneElement& other) const;

    double hue() const { return m_hue; }
    void setHue(double hue);
    double saturation() const { return m_saturation; }
    void setSaturation(double saturation);
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);
    double durationMs() const { return m_durationMs; }
    void setDurationMs(double durationMs);
    double transitionMs() const { return m_transitionMs; }
    void setTransitionMs(double transitionMs);

signals:
    void hueChanged();
    void saturationChanged();
    void brightnessChanged();
    void durationMsChanged();
    void transitionMsChanged();

private:
    double m_hue = 0.0;
    double m_saturation = 0.0;
    double m_brightness = 0.0;
    double m_durationMs = 3000.0;
    double m_transitionMs = 1000.0;
};
