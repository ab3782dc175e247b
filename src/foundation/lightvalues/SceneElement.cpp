/*
 * Holds one step of a classic scene and converts it from and to JSON and colours. Steps built from
 * JSON, from a colour or as a copy are filled field by field without signals; later edits go
 * through setters that announce changes. The named transition speeds are a separate set of
 * choices: their milliseconds are the base table, and the seconds are worked out from it. A step
 * stores only the number of milliseconds, so it may hold a length that matches no named speed.
 */
#include "foundation/lightvalues/SceneElement.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"
#include "foundation/lightvalues/LightColour.h"

#include <QCoreApplication>

#include <utility>

double SceneElement::rawValue(TransitionSpeed speed)
{
    // Derived from the millisecond table so that the two can't drift apart: 5000 ms gives 5.0, and
    // 1 ms gives 0.001.
    return transitionMs(speed) / 1000.0;
}

std::optional<SceneElement::TransitionSpeed> SceneElement::transitionSpeedFromRawValue(double seconds)
{
    for (const TransitionSpeed speed : allTransitionSpeeds) {
        // Exact comparison works for numbers that came from rawValue(), as the same division
        // yields the same double. Others find no match: 2.0 has no speed, and 0 is not Fast.
        if (rawValue(speed) == seconds) {
            return speed;
        }
    }
    return std::nullopt;
}

double SceneElement::transitionMs(TransitionSpeed speed)
{
    switch (speed) {
    case TransitionSpeed::Fast:
        return 1.0;
    case TransitionSpeed::Medium:
        return 1000.0;
    case TransitionSpeed::Slow:
        return 5000.0;
    case TransitionSpeed::VerySlow:
        break;
    }
    // VerySlow leaves the switch to end up here, so the function returns a value on every path.
    // Without a default case, the compiler can warn when a new speed is not handled.
    return 10000.0;
}

// Looked up on each call, so the text follows the translation installed at that moment. The
// strings are spelled out as literals so that Qt's translation tools can collect them.
QString SceneElement::localizedName(TransitionSpeed speed)
{
    switch (speed) {
    case TransitionSpeed::Fast:
        return QCoreApplication::translate("SceneElement", "Fast", "scene transition speed");
    case TransitionSpeed::Medium:
        return QCoreApplication::translate("SceneElement", "Medium", "scene transition speed");
    case TransitionSpeed::Slow:
        return QCoreApplication::translate("SceneElement", "Slow", "scene transition speed");
    case TransitionSpeed::VerySlow:
        break;
    }
    return QCoreApplication::translate("SceneElement", "Very Slow", "scene transition speed");
}

SceneElement::SceneElement(QObject* parent) : QObject(parent) {}

SceneElement::~SceneElement() = default;

Decoded<SceneElement> SceneElement::fromJson(const Json& json)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Keyed);
    auto element = std::make_unique<SceneElement>();
    element->m_hue = reader.requiredNumber("hue");
    element->m_saturation = reader.requiredNumber("saturation");
    element->m_brightness = reader.requiredNumber("brightness");
    element->m_durationMs = reader.requiredNumber("durationMs");
    element->m_transitionMs = reader.requiredNumber("transitionMs");
    // One check covers all five reads; if any of them failed, the partly filled step is dropped.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    return element;
}

std::unique_ptr<SceneElement> SceneElement::fromColor(const QColor& colour)
{
    const std::optional<LightColour> units = LightColour::fromColour(colour);
    if (!units) {
        return nullptr;
    }
    // Duration and transition keep the defaults of a new step, as a colour carries neither.
    auto element = std::make_unique<SceneElement>();
    element->m_hue = units->hue;
    element->m_saturation = units->saturation;
    element->m_brightness = units->brightness;
    return element;
}

std::optional<QColor> SceneElement::color(bool useBrightness) const
{
    return ColourHelpers::fromVelbrinHsb(m_hue, m_saturation, m_brightness, useBrightness);
}

std::optional<SceneElement::List> SceneElement::listFromJson(const Json& array, QString* error)
{
    Decoded<List> elements =
        RecordHelpers::decodeEach<SceneElement>(array, [](const Json& step, std::size_t) { return fromJson(step); });
    // The reason is passed on only if the caller gave a place for it.
    if (!elements) {
        if (error != nullptr) {
            *error = elements.error();
        }
        return std::nullopt;
    }
    // The list owns its steps through unique pointers, so it can be moved out but not copied.
    return std::move(*elements.take());
}

// Writes the same five keys that fromJson() requires; leaving one out would make the step
// unreadable on the way back.
Json SceneElement::toJson() const
{
    return Json{{"hue", m_hue},
                {"saturation", m_saturation},
                {"brightness", m_brightness},
                {"durationMs", m_durationMs},
                {"transitionMs", m_transitionMs}};
}

// The copy has no parent and belongs to the caller. A new field must be added here and in
// isEqual(), or copies lose it unnoticed.
std::unique_ptr<SceneElement> SceneElement::copy() const
{
    auto element = std::make_unique<SceneElement>();
    element->m_hue = m_hue;
    element->m_saturation = m_saturation;
    element->m_brightness = m_brightness;
    element->m_durationMs = m_durationMs;
    element->m_transitionMs = m_transitionMs;
    return element;
}

bool SceneElement::isEqual(const SceneElement& other) const
{
    // No tolerance is applied: durations of 3000 and 3000.5 ms make two steps different.
    return m_hue == other.m_hue && m_saturation == other.m_saturation && m_brightness == other.m_brightness &&
           m_durationMs == other.m_durationMs && m_transitionMs == other.m_transitionMs;
}

void SceneElement::setHue(double hue)
{
    assignAndNotify(this, m_hue, hue, &SceneElement::hueChanged);
}

void SceneElement::setSaturation(double saturation)
{
    assignAndNotify(this, m_saturation, saturation, &SceneElement::saturationChanged);
}

void SceneElement::setBrightness(double brightness)
{
    // Unlike the brightness of LightValues, this one has no maximum: 120 stays 120.
    assignAndNotify(this, m_brightness, brightness, &SceneElement::brightnessChanged);
}

void SceneElement::setDurationMs(double durationMs)
{
    assignAndNotify(this, m_durationMs, durationMs, &SceneElement::durationMsChanged);
}

void SceneElement::setTransitionMs(double transitionMs)
{
    // Any length is accepted, not just those of the named speeds; 2000 ms is stored as it is.
    assignAndNotify(this, m_transitionMs, transitionMs, &SceneElement::transitionMsChanged);
}
