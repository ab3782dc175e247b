#include "devices/light/AccessoryInfoPollIntervalManager.h"

#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"

QString AccessoryInfoPollIntervalManager::rawValue(Context context)
{
    return context == Context::settings ? QStringLiteral("settings") : QStringLiteral("mainTableView");
}

std::optional<AccessoryInfoPollIntervalManager::Context>
AccessoryInfoPollIntervalManager::contextFromRawValue(const QString& text)
{
    for (const Context context : {Context::mainTableView, Context::settings}) {
        if (text == rawValue(context)) {
            return context;
        }
    }
    return std::nullopt;
}

double AccessoryInfoPollIntervalManager::interval() const
{
    const DefaultsKeyEntry& key = DefaultsKeys::entry(DefaultsKey::accessoryInfoPollIntervals);
    const DefaultsReaderRule& rule = *key.rule;
    const QVariant entry = UserDefaults::standard().dictionary(key.name).value(rawValue(m_context));
    // Only numbers count: a text that happens to read as a number is a broken entry, not an interval.
    switch (entry.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return rule.accepts(entry.toDouble()) ? entry.toDouble() : rule.fallback;
    default:
        return rule.fallback;
    }
}
