/*
 * Turns a scene script's description of one parameter into a checked, typed configuration, and
 * offers the number conversions that go with it. fromConfig() reads the script's map: type, name
 * and title are required and a bad one rejects the whole parameter with a log entry, whereas an
 * unusable optional entry is merely left out. What passes goes to the constructor, which enforces
 * the rules on reserved names and colour list length for direct callers as well.
 */
#include "scenes/parameters/SceneParameterConfig.h"

#include "foundation/lightvalues/SceneParameters.h"
#include "foundation/logging/Logger.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A value stored under a reserved key would replace what the key holds: under "scene", the script identifier, which
// would cut the scene from its script.
QString reservedNameReason(const QString& name)
{
    return QStringLiteral("\"name\" is \"%1\", a key reserved for the scene").arg(name);
}

struct TypeName {
    SceneParameterConfig::ValueType type;
    const char* rawValue;
};

// Read in both directions, by valueTypeFromRawValue() and rawValue(), so a new type needs one
// entry here.
constexpr TypeName typeNames[] = {
    {SceneParameterConfig::ValueType::Int, "int"},          {SceneParameterConfig::ValueType::IntList, "int_list"},
    {SceneParameterConfig::ValueType::Color, "color"},      {SceneParameterConfig::ValueType::ColorList, "color_list"},
    {SceneParameterConfig::ValueType::IntEnum, "int_enum"}, {SceneParameterConfig::ValueType::Hint, "hint"},
    {SceneParameterConfig::ValueType::String, "string"},
};

// 2^63: the first double beyond the signed 64-bit range; -2^63 itself is inside it.
constexpr double integerRangeEnd = 9223372036854775808.0;

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The range is checked before the cast
// because converting a double outside it, or one that is not finite, is undefined behaviour.
std::optional<qint64> truncatedToInteger(double value)
{
    if (!std::isfinite(value) || value < -integerRangeEnd || value >= integerRangeEnd) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(value));
}

// A whole number of any width within the signed 64-bit range; the script engine hands every number over as a
// double, so 2.0 counts and 2.5 does not. Booleans are no numbers here.
std::optional<qint64> wholeNumber(const QVariant& value)
{
    return JsonCoding::integralValue(SceneValue(value).value());
}

std::optional<QString> text(const QVariantMap& config, const char* key)
{
    const QVariant value = config.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// A script's true arrives as a Boolean, and the engine's 1 reads as true as well; nothing else does.
bool isTrue(const QVariant& value)
{
    const Json json = SceneValue(value).value();
    // A number counts only when it is exactly 1, so 1.0 is true while 2 and the text "true" are
    // not.
    return json.is_boolean() ? json.get<bool>() : wholeNumber(value) == 1;
}

void logRejected(const QVariantMap& config, const QString& reason)
{
    // The map is converted to scene parameters only so that describeSceneParameters() can render
    // it for the log.
    SceneParameters described;
    for (auto it = config.begin(); it != config.end(); ++it) {
        described.emplace(it.key(), SceneValue(it.value()));
    }
    public_os_log(LogCategory::UserInterface, LogLevel::Error,
                  QStringLiteral("init(config:): can not use invalid parameter config %1 (%2)")
                      .arg(describeSceneParameters(described), reason));
}

} // namespace

// A reserved name ends the program here, since it can only come from code that builds the fields
// itself; fromConfig() has already turned such names away with a log entry.
SceneParameterConfig::SceneParameterConfig(Fields fields) : m_fields(std::move(fields))
{
    if (additionalSceneParameterKeyFromName(m_fields.name)) {
        qFatal("%s", qPrintable(reservedNameReason(m_fields.name)));
    }
    // Lowers a larger maximum to the limit for colour lists. A missing maximum stays missing, so
    // readers of the field must handle that case.
    if (m_fields.type == ValueType::ColorList && m_fields.max) {
        m_fields.max = std::min(*m_fields.max, maxColorListElements);
    }
}

std::optional<SceneParameterConfig> SceneParameterConfig::fromConfig(const QVariantMap& config)
{
    const std::optional<QString> typeText = text(config, "type");
    const std::optional<ValueType> type = typeText ? valueTypeFromRawValue(*typeText) : std::nullopt;
    const std::optional<QString> name = text(config, "name");
    const std::optional<QString> title = text(config, "title");
    // Holds the first reason found, in the order type, name, reserved name, title. If it is still
    // empty after the chain, all three optionals have values and may be dereferenced below.
    QString rejection;
    if (!type) {
        rejection = QStringLiteral("\"type\" is missing or no parameter type");
    } else if (!name) {
        rejection = QStringLiteral("\"name\" is missing or not a text");
    } else if (additionalSceneParameterKeyFromName(*name)) {
        rejection = reservedNameReason(*name);
    } else if (!title) {
        rejection = QStringLiteral("\"title\" is missing or not a text");
    }
    if (!rejection.isEmpty()) {
        logRejected(config, rejection);
        return std::nullopt;
    }

    Fields fields{.type = *type, .name = *name, .title = *title};
    // Asks for the key itself, so that a script that gives no default can be told from one that
    // gives an empty value.
    if (config.contains(QStringLiteral("default"))) {
        fields.defaultValue = SceneValue(config.value(QStringLiteral("default")));
    }
    // A missing or fractional limit, such as 2.5, leaves the field without a value and does not
    // reject the parameter.
    fields.min = wholeNumber(config.value(QStringLiteral("min")));
    fields.max = wholeNumber(config.value(QStringLiteral("max")));
    const QVariant values = config.value(QStringLiteral("values"));
    if (values.typeId() == QMetaType::QVariantMap) {
        fields.values = values.toMap();
    }
    fields.info = text(config, "info");
    fields.hidden = isTrue(config.value(QStringLiteral("hidden")));
    if (const std::optional<QString> unit = text(config, "unit")) {
        // An unknown unit gives nothing, and formatValue() then shows the plain number.
        fields.unit = unitFromRawValue(*unit);
    }
    return SceneParameterConfig(std::move(fields));
}

std::optional<SceneParameterConfig::ValueType> SceneParameterConfig::valueTypeFromRawValue(const QString& rawValue)
{
    for (const TypeName& entry : typeNames) {
        if (rawValue == QLatin1String(entry.rawValue)) {
            return entry.type;
        }
    }
    return std::nullopt;
}

QString SceneParameterConfig::rawValue(ValueType type)
{
    for (const TypeName& entry : typeNames) {
        if (entry.type == type) {
            return QLatin1String(entry.rawValue);
        }
    }
    // Only reachable when a type has no entry in the table.
    qFatal("scene parameter type without a name");
}

std::optional<SceneParameterConfig::Unit> SceneParameterConfig::unitFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("ms")) {
        return Unit::Ms;
    }
    return std::nullopt;
}

// Without a unit the value is cut to a whole number. With one it is taken as milliseconds and
// shown in seconds. Values that are not finite or do not fit give an empty text.
QString SceneParameterConfig::formatValue(double value, std::optional<Unit> unit)
{
    if (!unit) {
        const std::optional<qint64> whole = truncatedToInteger(value);
        return whole ? QString::number(*whole) : QString();
    }
    const QString suffix = QCoreApplication::translate("SceneParameterConfig", "s", "suffix/abbreviation for seconds");
    const double seconds = value / 1000.0;
    // One decimal is kept below a second and none from there on: 500 becomes 0.5 and 2500 becomes
    // 2, each followed by the suffix. Negative values take this branch too, so -1500 shows as
    // -1.5.
    if (value < 1000.0) {
        return std::isfinite(seconds) ? QString::number(seconds, 'f', 1) + suffix : QString();
    }
    const std::optional<qint64> wholeSeconds = truncatedToInteger(seconds);
    return wholeSeconds ? QString::number(*wholeSeconds) + suffix : QString();
}

// More lenient than wholeNumber(): a double loses its fraction, so 2.9 gives 2, and a text of
// digits is read as a number. "-12" gives -12, while "12.5", " 12" and Booleans give nothing.
std::optional<qint64> SceneParameterConfig::integerFromAny(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        return truncatedToInteger(value.toDouble());
    }
    if (value.typeId() == QMetaType::QString) {
        const QString digits = value.toString();
        // toLongLong alone would take blanks around the number; only a sign and digits count here.
        const qsizetype start = digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')) ? 1 : 0;
        // The size check is needed because all_of() is true for an empty range: without it an
        // empty text or a lone sign would pass as digits.
        const bool onlyDigits = digits.size() > start && std::all_of(digits.begin() + start, digits.end(), [](QChar c) {
                                    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                                });
        bool ok = false;
        // Digits beyond the 64-bit range leave ok false, so an overflow gives nothing instead of
        // 0.
        const qint64 number = onlyDigits ? digits.toLongLong(&ok) : 0;
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return value.typeId() == QMetaType::Bool ? std::nullopt : wholeNumber(value);
}

bool SceneParameterConfig::isColorParameter() const
{
    return m_fields.type == ValueType::Color || m_fields.type == ValueType::ColorList;
}
