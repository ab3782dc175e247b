/*
 * Decodes, encodes, copies and compares one indicator-LED entry. fromJson() and toJson() mirror
 * each other, and an absent colour stays absent through both, so it is not sent back as an empty
 * text.
 */
#include "foundation/lightsettings/LEDIndicatorSetting.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"

#include <utility>

LEDIndicatorSetting::LEDIndicatorSetting(int brightness, std::optional<QString> color, QObject* parent)
    : QObject(parent), m_brightness(brightness), m_color(std::move(color))
{
}

Decoded<LEDIndicatorSetting> LEDIndicatorSetting::fromJson(const Json& json, const JsonPlace& place)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located, place);
    const int brightness = reader.requiredInteger<int>("brightness");
    std::optional<QString> color = reader.string("color");
    // A failed requiredInteger() answers 0, so the check must come before the record is built.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    return std::make_unique<LEDIndicatorSetting>(brightness, std::move(color));
}

Json LEDIndicatorSetting::toJson() const
{
    // The double braces make an object with one member: a list of pairs that each start with a
    // text becomes a JSON object.
    Json json = {{"brightness", m_brightness}};
    if (m_color) {
        json["color"] = JsonCoding::toStdString(*m_color);
    }
    return json;
}

std::unique_ptr<LEDIndicatorSetting> LEDIndicatorSetting::copy() const
{
    // The copy gets no QObject parent, so the returned pointer is its only owner.
    return std::make_unique<LEDIndicatorSetting>(m_brightness, m_color);
}

bool LEDIndicatorSetting::isEqual(const LEDIndicatorSetting& other) const
{
    // An absent colour differs from an empty text.
    return m_brightness == other.m_brightness && m_color == other.m_color;
}

void LEDIndicatorSetting::setBrightness(int brightness)
{
    assignAndNotify(this, m_brightness, brightness, &LEDIndicatorSetting::brightnessChanged);
}

void LEDIndicatorSetting::setColor(std::optional<QString> color)
{
    assignAndNotify(this, m_color, std::move(color), &LEDIndicatorSetting::colorChanged);
}

QVariant LEDIndicatorSetting::colorVariant() const
{
    return RecordHelpers::toVariant(m_color);
}
