#include "foundation/config/Preferences.h"

#include "platform/UserDefaults.h"

QVariant Preferences::value(DefaultsKey key)
{
    return UserDefaults::standard().value(DefaultsKeys::name(key));
}

bool Preferences::boolValue(DefaultsKey key)
{
    return UserDefaults::standard().boolValue(DefaultsKeys::name(key));
}

qint64 Preferences::integerValue(DefaultsKey key)
{
    return UserDefaults::standard().integerValue(DefaultsKeys::name(key));
}

double Preferences::doubleValue(DefaultsKey key)
{
    return UserDefaults::standard().doubleValue(DefaultsKeys::name(key));
}

std::optional<QString> Preferences::stringValue(DefaultsKey key)
{
    const QVariant stored = value(key);
    if (!stored.isValid() || !stored.canConvert<QString>()) {
        return std::nullopt;
    }
    return stored.toString();
}

std::optional<QDateTime> Preferences::dateValue(DefaultsKey key)
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    return stored.toDateTime();
}

void Preferences::setValue(DefaultsKey key, const QVariant& value)
{
    if (!value.isValid()) {
        UserDefaults::standard().removeValue(DefaultsKeys::name(key));
        return;
    }
    UserDefaults::standard().setValue(DefaultsKeys::name(key), value);
}

void Preferences::resetHiddenWarnings()
{
    UserDefaults::standard().removeValue(DefaultsKeys::name(DefaultsKey::hideDeleteColorAlert));
    UserDefaults::standard().removeValue(DefaultsKeys::name(DefaultsKey::hideDeleteSceneAlert));
}
