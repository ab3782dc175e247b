#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/SceneElement.h"
#include "foundation/lightvalues/SceneParameters.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

// One scene of a light, of one of two kinds:
// - a classic scene: colour steps (SceneElement) that the light plays in a loop, with a transition type; it travels
//   to the light inside the light's values;
// - a script scene: its parameters name a scene script under "scene" and carry the values of the script's
//   parameters; the script renders the light's request body. Its step list is normally empty.
// The kind follows the parameters: a scene with parameters present and not empty is a script scene.
//
// The same JSON object is how scenes are stored (favourites), shipped (default favourites) and pasted.
class LightScene final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightScene)
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The steps, owned by the scene; replaced whole through setScene().
    Q_PROPERTY(QList<SceneElement*> scene READ scene NOTIFY sceneChanged)
    // 0 crossfade, 1 breathing; any other integer written here stores crossfade.
    Q_PROPERTY(
        int transitionType READ transitionTypeRawValue WRITE setTransitionTypeRawValue NOTIFY transitionTypeChanged)
    Q_PROPERTY(OptionalSceneParameters sceneParameters READ sceneParameters WRITE setSceneParameters NOTIFY
                   sceneParametersChanged)
    // The mean display time of the steps (0 without steps); writing it sets every step's.
    Q_PROPERTY(double durationMs READ durationMs WRITE setDurationMs NOTIFY durationMsChanged)

public:
    enum class TransitionType { Crossfade = 0, Breathing = 1 };
    Q_ENUM(TransitionType)

    // Exactly 0 and 1.
    static std::optional<TransitionType> transitionTypeFromRawValue(qint64 value);
    static QString localizedName(TransitionType type);

    // The fewest and the most steps of a classic scene; the editor enforces them, the model does not.
    static constexpr int minSceneColors = 1;
    static constexpr int maxSceneColors = 6;
    // "Untitled Scene", shown for a scene without a name.
    static QString namePlaceholder();

    // A script scene without steps, crossfading. Parameters that do not validate are logged and dropped, which
    // leaves a classic scene.
    LightScene(const QString& id, const QString& name, const SceneParameters& sceneParameters,
               QObject* parent = nullptr);
    // A classic scene with these steps, crossfading, without parameters.
    LightScene(const QString& id, const QString& name, SceneElement::List elements, QObject* parent = nullptr);
    ~LightScene() override;

    // Reads a scene object: "id", "name" (texts) and "scene" (steps) are required; "_transitionType" is 0, 1 or
    // absent (crossfade); "sceneParameters" is absent (a classic scene) or an object that validates.
    static Decoded<LightScene> fromJson(const Json& json);
    // The scene object; fails when a value cannot be written (a number that is not finite, a parameter JSON cannot
    // carry).
    std::optional<Json> toJson(QString* error = nullptr) const;
    // The steps as a list of element objects, the form both a stored scene and a light's values carry.
    Json elementsToJson() const;

    // An independent scene with the same id and content.
    std::unique_ptr<LightScene> copy() const;
    // Makes this scene a copy of the other in place, announcing every field.
    void update(const LightScene& other);

    // Same id.
    bool isEqualToScene(const LightScene* other) const;
    // Same name (unless ignored), id, steps, transition type and parameters; absent and empty parameters differ.
    bool isEqual(const LightScene& other, bool ignoringName = false) const;

    bool isLegacyScene() const;
    bool isJavascriptScene() const;
    QString displayName() const;
    bool isEmpty() const { return m_scene.empty(); }
    qsizetype count() const { return static_cast<qsizetype>(m_scene.size()); }

    // The speed whose transition all steps share on average; medium for any other mean or without steps.
    SceneElement::TransitionSpeed transitionSpeed() const;
    void setTransitionSpeed(SceneElement::TransitionSpeed speed);
    // The mean transition of the steps; NaN without steps.
    static double averageTransitionMs(const QList<const SceneElement*>& elements);

    // Appends a step of the colour that takes its display and transition times from the first step (3000 and 1000
    // ms for the first one); a colour without light units changes nothing.
    void append(const QColor& colour);
    // Removes the step at the index; an index out of range changes nothing.
    void removeColor(qsizetype index);

    // The parameters as plain values for the scene's script, with the identifier under "scene". A scene without
    // parameters first becomes a script scene named by its own id; parameters without a text "scene" are logged and
    // answered with {"scene": id}, and the scene keeps them.
    QVariantMap sceneParametersForJavascript();

    const QString& id() const { return m_id; }
    void setId(const QString& id);
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    // A const scene hands out const steps: a scene read from a light's values cannot be changed through its steps.
    QList<const SceneElement*> scene() const;
    QList<SceneElement*> scene();
    void setScene(SceneElement::List elements);
    TransitionType transitionType() const { return m_transitionType; }
    void setTransitionType(TransitionType type);
    int transitionTypeRawValue() const { return static_cast<int>(m_transitionType); }
    void setTransitionTypeRawValue(int value);
    const OptionalSceneParameters& sceneParameters() const { return m_sceneParameters; }
    void setSceneParameters(const OptionalSceneParameters& parameters);
    double durationMs() const;
    void setDurationMs(double durationMs);

signals:
    void idChanged();
    void nameChanged();
    void sceneChanged();
    void transitionTypeChanged();
    void sceneParametersChanged();
    void durationMsChanged();

private:
    LightScene(const QString& id, const QString& name, QObject* parent);

    // Tells the observers of the step list (and of the mean duration that follows it) after a change of the steps.
    void announceSteps();

    QString m_id;
    QString m_name;
    SceneElement::List m_scene;
    TransitionType m_transitionType = TransitionType::Crossfade;
    OptionalSceneParameters m_sceneParameters;
};
