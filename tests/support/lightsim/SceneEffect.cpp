/*
 * Turns the JSON description of a strip effect into frames with one colour per LED, or refuses it
 * with a reason. The header values are checked first, because the LED count then bounds the
 * expansion of every frame. Each frame is a comma-separated text of colour runs, and one bad run
 * refuses the whole effect.
 */
#include "tests/support/lightsim/SceneEffect.h"

#include <QRegularExpression>

namespace {

// Writes through the pointer unchecked, so callers of decode() must pass a valid one.
std::optional<SceneEffect> refuse(QString* reason, const QString& why)
{
    *reason = why;
    return std::nullopt;
}

} // namespace

std::optional<SceneEffect> SceneEffect::decode(const Json& effect, QString* reason)
{
    if (!effect.is_object()) {
        return refuse(reason, QStringLiteral("\"effect\" is no object"));
    }
    const std::optional<qint64> format = JsonCoding::integer(effect, "format");
    const std::optional<qint64> leds = JsonCoding::integer(effect, "leds");
    const std::optional<qint64> frameMs = JsonCoding::integer(effect, "frameMs");
    const Json* frames = JsonCoding::member(effect, "frames");
    // An absent format also fails here, as an empty optional compares unequal to 1.
    if (format != 1 || !leds || *leds < 1 || *leds > 100000 || !frameMs || *frameMs < shortestFrameMs ||
        *frameMs > 3600000 || !frames || !frames->is_array() || frames->empty() || frames->size() > mostFrames) {
        return refuse(reason, QStringLiteral("\"effect\" lacks a valid format, leds, frameMs or frames"));
    }
    // At most six digits, so the count always fits an int.
    static const QRegularExpression run(QStringLiteral("^([0-9A-F]{6})(?:\\*([0-9]{1,6}))?$"));
    SceneEffect decoded{static_cast<int>(*leds), static_cast<int>(*frameMs), {}};
    for (const Json& frame : *frames) {
        if (!frame.is_string()) {
            return refuse(reason, QStringLiteral("a frame is no text"));
        }
        const QString text = JsonCoding::toQString(frame.get<std::string>());
        std::vector<quint32> colours;
        for (const QString& part : text.split(QLatin1Char(','))) {
            const QRegularExpressionMatch match = run.match(part);
            if (!match.hasMatch()) {
                return refuse(reason, QStringLiteral("a frame holds \"%1\", which is no run").arg(part.left(20)));
            }
            const int count = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
            // With leds 4, "FF0000*3,00FF00" gives 3 + 1 colours and passes; "FF0000*5" is refused
            // before anything is inserted. An explicit count must be at least 2, so a single LED
            // is written without one.
            if (count < 1 || (!match.captured(2).isEmpty() && count < 2) ||
                static_cast<qint64>(colours.size()) + count > *leds) {
                return refuse(reason, QStringLiteral("a frame's runs do not add up to %1 LEDs").arg(*leds));
            }
            colours.insert(colours.end(), count, match.captured(1).toUInt(nullptr, 16));
        }
        if (static_cast<qint64>(colours.size()) != *leds) {
            return refuse(reason, QStringLiteral("a frame's runs do not add up to %1 LEDs").arg(*leds));
        }
        decoded.frames.push_back(std::move(colours));
    }
    return decoded;
}
