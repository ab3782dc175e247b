/*
 * Maps each context to a text that is also its key in the interval dictionary, so one spelling
 * serves both parsing and the preferences lookup.
 */
#include "devices/light/AccessoryInfoPollIntervalManager.h"

#include "foundation/config/Preferences.h"

QString AccessoryInfoPollIntervalManager::rawValue(Context context)
{
    return context == Context::settings ? QStringLiteral("settings") : QStringLiteral("mainTableView");
}

std::optional<AccessoryInfoPollIntervalManager::Context>
AccessoryInfoPollIntervalManager::contextFromRawValue(const QString& text)
{
    // Comparing with rawValue keeps both directions in step. The match is case-sensitive:
    // "Settings" gives nothing.
    for (const Context context : {Context::mainTableView, Context::settings}) {
        if (text == rawValue(context)) {
            return context;
        }
    }
    return std::nullopt;
}

std::chrono::duration<double> AccessoryInfoPollIntervalManager::interval(const Preferences& preferences) const
{
    return std::chrono::duration<double>(
        preferences.checkedNumber(DefaultsKey::accessoryInfoPollIntervals, rawValue(m_context)));
}
