/*
 * Keeps a scene's steps, transition type and optional parameters, and carries them between JSON,
 * copies and the input of a scene script. The scene owns its steps, and setScene() and append()
 * connect each step's duration signal to the scene's own. Changes made to the steps through the
 * scene end in announceSteps(), while the other setters go through assignAndNotify(). Whether
 * parameters are present and not empty decides the kind of scene, so there is no separate flag to
 * keep in step.
 */
#include "foundation/lightvalues/LightScene.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"
#include "foundation/lightvalues/JsonWriteCheck.h"
#include "foundation/logging/Logger.h"

#include <QCoreApplication>

#include <numeric>
#include <utility>

std::optional<LightScene::TransitionType> LightScene::transitionTypeFromRawValue(qint64 value)
{
    switch (value) {
    case static_cast<qint64>(TransitionType::Crossfade):
        return TransitionType::Crossfade;
    case static_cast<qint64>(TransitionType::Breathing):
        return TransitionType::Breathing;
    default:
        return std::nullopt;
    }
}

QString LightScene::localizedName(TransitionType type)
{
    if (type == TransitionType::Breathing) {
        // The third argument is a note for translators that tells this use of the word from
        // others.
        return QCoreApplication::translate("LightScene", "Breathing", "scene transition type");
    }
    return QCoreApplication::translate("LightScene", "Crossfade", "scene transition type");
}

QString LightScene::namePlaceholder()
{
    return QCoreApplication::translate("LightScene", "Untitled Scene", "placeholder for the names of scenes");
}

LightScene::LightScene(const QString& id, const QString& name, QObject* parent)
    : QObject(parent), m_id(id), m_name(name)
{
}

LightScene::LightScene(const QString& id, const QString& name, const SceneParameters& sceneParameters, QObject* parent)
    : LightScene(id, name, parent)
{
    if (const std::optional<DecodableResponseError> error = validateSceneParameters(sceneParameters)) {
        LD_LOG(Error, General,
               QStringLiteral("Validating parameters %1 failed: %2")
                   .arg(describeSceneParameters(sceneParameters), error->description()));
        return;
    }
    m_sceneParameters = sceneParameters;
}

LightScene::LightScene(const QString& id, const QString& name, SceneElement::List elements, QObject* parent)
    : LightScene(id, name, parent)
{
    // Going through setScene() instead of initialising the member gives the steps their signal
    // connections. The signals it emits reach nobody yet.
    setScene(std::move(elements));
}

LightScene::~LightScene() = default;

Decoded<LightScene> LightScene::fromJson(const Json& json)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Keyed);
    const QString id = reader.requiredString("id");
    const QString name = reader.requiredString("name");
    const Json* steps = reader.requiredArray("scene");
    // One check covers the three required members, and steps may be dereferenced only after it.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    QString error;
    std::optional<SceneElement::List> elements = SceneElement::listFromJson(*steps, &error);
    if (!elements) {
        return DecodeError{error};
    }
    auto scene = std::make_unique<LightScene>(id, name, std::move(*elements));

    const std::optional<qint64> transitionType = reader.integer("_transitionType");
    if (transitionType) {
        const std::optional<TransitionType> type = transitionTypeFromRawValue(*transitionType);
        if (!type) {
            return DecodeError{
                QStringLiteral("Cannot initialize TransitionType from invalid value %1").arg(*transitionType)};
        }
        // Written straight to the member: nobody can be connected to a scene still being read, so
        // no signal is needed.
        scene->m_transitionType = *type;
    }

    const Json* parameters = reader.object("sceneParameters");
    // This check comes after the reads of both optional members. Past it, a null parameters
    // pointer means that the member is absent.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    if (parameters != nullptr) {
        SceneParameters decoded;
        for (auto it = parameters->begin(); it != parameters->end(); ++it) {
            QString error;
            std::optional<SceneValue> value = SceneValue::fromJson(it.value(), &error);
            if (!value) {
                return DecodeError{error};
            }
            decoded.emplace(JsonCoding::toQString(it.key()), std::move(*value));
        }
        if (const std::optional<DecodableResponseError> error = validateSceneParameters(decoded)) {
            return DecodeError{error->description()};
        }
        scene->m_sceneParameters = std::move(decoded);
    }
    return scene;
}

std::optional<Json> LightScene::toJson(QString* error) const
{
    Json json{{"id", JsonCoding::toStdString(m_id)},
              {"name", JsonCoding::toStdString(m_name)},
              {"scene", elementsToJson()},
              {"_transitionType", transitionTypeRawValue()}};
    // Absent parameters leave the key out, while present but empty ones are written as {}, so the
    // difference that isEqual() sees is kept in the JSON.
    if (m_sceneParameters) {
        Json parameters = Json::object();
        for (const auto& [key, value] : *m_sceneParameters) {
            std::optional<Json> written = value.toJson(error);
            if (!written) {
                return std::nullopt;
            }
            parameters[JsonCoding::toStdString(key)] = std::move(*written);
        }
        json["sceneParameters"] = std::move(parameters);
    }
    // The check runs on the finished object, so that it also covers the numbers inside the steps
    // and not just the parameters.
    if (const Json* unwritable = firstUnwritableValue(json)) {
        if (error != nullptr) {
            *error = unwritableValueError(*unwritable, QString());
        }
        return std::nullopt;
    }
    return json;
}

Json LightScene::elementsToJson() const
{
    Json steps = Json::array();
    for (const auto& element : m_scene) {
        steps.push_back(element->toJson());
    }
    return steps;
}

std::unique_ptr<LightScene> LightScene::copy() const
{
    // Plain new is used because make_unique cannot reach the private constructor.
    auto scene = std::unique_ptr<LightScene>(new LightScene(m_id, m_name, nullptr));
    scene->update(*this);
    return scene;
}

void LightScene::update(const LightScene& other)
{
    // Without this return, updating a scene from itself would swap its steps for copies and
    // destroy the objects that callers may still point to.
    if (&other == this) {
        return;
    }
    // The fields change one after another, so a slot directly connected to idChanged still sees
    // the old steps and parameters.
    setId(other.m_id);
    setName(other.m_name);
    SceneElement::List elements;
    for (const auto& element : other.m_scene) {
        elements.push_back(element->copy());
    }
    setScene(std::move(elements));
    setTransitionType(other.m_transitionType);
    setSceneParameters(other.m_sceneParameters ? OptionalSceneParameters(copySceneParameters(*other.m_sceneParameters))
                                               : std::nullopt);
}

bool LightScene::isEqualToScene(const LightScene* other) const
{
    return other != nullptr && other->m_id == m_id;
}

bool LightScene::isEqual(const LightScene& other, bool ignoringName) const
{
    if (!ignoringName && m_name != other.m_name) {
        return false;
    }
    // Equal sizes are needed before the loop, which uses one index for both lists.
    if (m_id != other.m_id || m_scene.size() != other.m_scene.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_scene.size(); ++i) {
        if (!m_scene[i]->isEqual(*other.m_scene[i])) {
            return false;
        }
    }
    return m_transitionType == other.m_transitionType && m_sceneParameters == other.m_sceneParameters;
}

bool LightScene::isLegacyScene() const
{
    return !isJavascriptScene();
}

bool LightScene::isJavascriptScene() const
{
    return m_sceneParameters && !m_sceneParameters->empty();
}

QString LightScene::displayName() const
{
    // The placeholder is for display: m_name stays empty, so toJson() does not store the
    // translated text as a name.
    return m_name.isEmpty() ? namePlaceholder() : m_name;
}

double LightScene::averageTransitionMs(const QList<const SceneElement*>& elements)
{
    const double sum = std::accumulate(elements.begin(), elements.end(), 0.0,
                                       [](double total, const SceneElement* e) { return total + e->transitionMs(); });
    // A floating-point division, so an empty list gives 0.0 / 0, which is NaN and not a crash.
    return sum / static_cast<double>(elements.size());
}

SceneElement::TransitionSpeed LightScene::transitionSpeed() const
{
    // The lookup takes seconds, hence the division. Because the mean decides, steps of 500 and
    // 1500 ms look up 1.0, the same as two steps of 1000 ms.
    const std::optional<SceneElement::TransitionSpeed> speed =
        SceneElement::transitionSpeedFromRawValue(averageTransitionMs(scene()) / 1000.0);
    return speed.value_or(SceneElement::TransitionSpeed::Medium);
}

void LightScene::setTransitionSpeed(SceneElement::TransitionSpeed speed)
{
    for (const auto& element : m_scene) {
        element->setTransitionMs(SceneElement::transitionMs(speed));
    }
    // The scene forwards just the duration signals of its steps, so this call is what tells its
    // observers about new transitions.
    announceSteps();
}

void LightScene::append(const QColor& colour)
{
    std::unique_ptr<SceneElement> element = SceneElement::fromColor(colour);
    if (!element) {
        return;
    }
    // Taking the times of the first step keeps a scene with uniform times uniform when a colour is
    // added.
    if (!m_scene.empty()) {
        element->setDurationMs(m_scene.front()->durationMs());
        element->setTransitionMs(m_scene.front()->transitionMs());
    }
    // Connected before the move, after which element is null. The step itself stays at the same
    // address when the vector grows, because only the owning pointers move.
    connect(element.get(), &SceneElement::durationMsChanged, this, &LightScene::durationMsChanged);
    m_scene.push_back(std::move(element));
    announceSteps();
}

void LightScene::removeColor(qsizetype index)
{
    // count() is signed, so the comparison with index is too. In a scene of three steps, index 3
    // is refused.
    if (index < 0 || index >= count()) {
        return;
    }
    // Erasing destroys the step, and Qt drops its connection with it; pointers to it from scene()
    // become invalid.
    m_scene.erase(m_scene.begin() + index);
    announceSteps();
}

QVariantMap LightScene::sceneParametersForJavascript()
{
    // This makes the dereferences below valid. It also changes the scene, which is why the method
    // is not const.
    if (!m_sceneParameters) {
        setSceneParameters(sceneParametersForIdentifier(m_id));
    }
    if (sceneID(*m_sceneParameters)) {
        return parametersForJavascript(*m_sceneParameters);
    }
    LD_LOG(Error, General,
           QStringLiteral("Validating JavaScript parameters %1 failed: %2")
               .arg(describeSceneParameters(*m_sceneParameters),
                    DecodableResponseError::invalidJSSceneParameters(QStringLiteral("scene")).description()));
    // The fallback is built from the id and not stored, so the error is logged again at each call
    // until the parameters change.
    return parametersForJavascript(sceneParametersForIdentifier(m_id));
}

void LightScene::setId(const QString& id)
{
    assignAndNotify(this, m_id, id, &LightScene::idChanged);
}

void LightScene::setName(const QString& name)
{
    assignAndNotify(this, m_name, name, &LightScene::nameChanged);
}

QList<const SceneElement*> LightScene::scene() const
{
    return RecordHelpers::pointerList<const SceneElement*>(m_scene);
}

QList<SceneElement*> LightScene::scene()
{
    return RecordHelpers::pointerList<SceneElement*>(m_scene);
}

void LightScene::setScene(SceneElement::List elements)
{
    // The assignment destroys the old steps, so lists obtained from scene() earlier are stale
    // before sceneChanged goes out.
    m_scene = std::move(elements);
    for (const auto& element : m_scene) {
        // With this connection, a change to one step's time also announces the scene's mean, which
        // depends on it.
        connect(element.get(), &SceneElement::durationMsChanged, this, &LightScene::durationMsChanged);
    }
    announceSteps();
}

void LightScene::setTransitionType(TransitionType type)
{
    assignAndNotify(this, m_transitionType, type, &LightScene::transitionTypeChanged);
}

void LightScene::setTransitionTypeRawValue(int value)
{
    // A 2 becomes crossfade here, whereas fromJson() refuses the whole scene for it.
    setTransitionType(transitionTypeFromRawValue(value).value_or(TransitionType::Crossfade));
}

void LightScene::setSceneParameters(const OptionalSceneParameters& parameters)
{
    assignAndNotify(this, m_sceneParameters, parameters, &LightScene::sceneParametersChanged);
}

double LightScene::durationMs() const
{
    // Avoids dividing zero by zero; unlike averageTransitionMs(), the result without steps is 0
    // and not NaN. Steps of 3000 and 1000 ms give 2000.
    if (m_scene.empty()) {
        return 0.0;
    }
    const double sum = std::accumulate(m_scene.begin(), m_scene.end(), 0.0,
                                       [](double total, const auto& e) { return total + e->durationMs(); });
    return sum / static_cast<double>(m_scene.size());
}

void LightScene::setDurationMs(double durationMs)
{
    // A step's own signal is forwarded during the loop, so an observer can read a mean from
    // halfway: two steps of 1000 ms set to 3000 average 2000 after the first. The announcement
    // after the loop comes when the final value is in place.
    for (const auto& element : m_scene) {
        element->setDurationMs(durationMs);
    }
    announceSteps();
}

// Both signals go out together because adding, removing or replacing steps can shift the mean
// duration as well.
void LightScene::announceSteps()
{
    emit sceneChanged();
    emit durationMsChanged();
}
