#include "foundation/config/DefaultsKeys.h"

#include <QDateTime>

#include <limits>

namespace {

QVariant integerValue(qint64 value)
{
    return QVariant(value);
}

QVariant integers(std::initializer_list<qint64> values)
{
    QVariantList list;
    for (qint64 value : values) {
        list.append(value);
    }
    return list;
}

std::vector<DefaultsKeyEntry> makeTable()
{
    using K = DefaultsKey;
    using T = DefaultsValueType;
    const QVariant no(false);
    return {
        {K::debug, QLatin1String("debug"), T::boolean, no, {}},
        {K::enabledLaunchOnLogin, QLatin1String("enabledLaunchOnLogin"), T::boolean, no, {}},
        {K::disableFirmwareUpdateOverlay, QLatin1String("disableFirmwareUpdateOverlay"), T::boolean, no, {}},
        {K::linkAccessoryControls, QLatin1String("LinkAccessoryControls"), T::boolean, no, {}},
        {K::turnAllDevicesOffOnSleepOrPowerOff,
         QLatin1String("turnAllDevicesOffOnSleepOrPowerOff"),
         T::boolean,
         no,
         {}},
        // 1 bestRSSI ("Automatic"), 2 prefer5GHz, 3 prefer2_4GHz.
        {K::wifiConnectionBehaviorForSetup,
         QLatin1String("wifiConnectionBehaviorForSetup"),
         T::integer,
         integerValue(1),
         {}},
        {K::batterySettingsHidden, QLatin1String("batterySettingsHidden"), T::boolean, no, {}},
        {K::ledSettingsHidden, QLatin1String("ledSettingsHidden"), T::boolean, no, {}},
        {K::advancedSettingsVisible, QLatin1String("advancedSettingsVisible"), T::boolean, no, {}},
        {K::remoteSettingsHidden, QLatin1String("remoteSettingsHidden"), T::boolean, no, {}},
        {K::legacyLauncherDefaultsKey, QLatin1String("shouldLaunchOnLogin"), T::boolean, no, {}},
        {K::reviewWorthyActionCount, QLatin1String("reviewWorthyActionCount"), T::integer, integerValue(0), {}},
        {K::lastReviewRequestDate,
         QLatin1String("lastReviewRequestDate"),
         T::date,
         QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC),
         {}},
        {K::lastReviewRequestAppVersion, QLatin1String("lastReviewRequestAppVersion"), T::text, QString(), {}},
        {K::hideDeleteColorAlert, QLatin1String("hideDeleteColorAlert"), T::boolean, no, {}},
        {K::hideDeleteSceneAlert, QLatin1String("hideDeleteSceneAlert"), T::boolean, no, {}},
        // An update feed in place of the configured one; empty: the configured feed.
        {K::updaterFeedURL, QLatin1String("updaterFeedURL"), T::text, QString(), {}},
        // Whether the update feed is read once a day in the background.
        {K::automaticallyChecksForUpdates, QLatin1String("automaticallyChecksForUpdates"), T::boolean, true, {}},
        // When the update feed was last read successfully.
        {K::lastUpdateCheckDate,
         QLatin1String("lastUpdateCheckDate"),
         T::date,
         QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC),
         {}},
        // The user answered "Don't Add" to the offer to add the program to the desktop's applications.
        {K::desktopEntryOfferDeclined, QLatin1String("desktopEntryOfferDeclined"), T::boolean, no, {}},
        // The AI palette prompt asks the staging service instead of the production one.
        {K::useStagingAIConnectorURL, QLatin1String("useStagingAIConnectorURL"), T::boolean, no, {}},
        // Where the user left the main window: the left and top of its frame, the width and height of its content;
        // empty until the window first closed.
        {K::mainWindowFrame, QLatin1String("mainWindowFrame"), T::integerList, QVariantList(), {}},

        // Seconds, used unchanged (no range check, no fallback).
        {K::httpRequestTimeout, QLatin1String("httpRequestTimeout"), T::number, 10.0, {}},
        {K::devicesUpdateTimerInterval, QLatin1String("devicesUpdateTimerInterval"), T::number, 0.1, {}},
        {K::lightValuesPollInterval, QLatin1String("lightValuesPollInterval"), T::number, 5.0, {}},
        {K::lightSettingsPollInterval, QLatin1String("lightSettingsPollInterval"), T::number, 30.0, {}},
        {K::batteryInfoPollInterval, QLatin1String("batteryInfoPollInterval"), T::number, 60.0, {}},
        // Seconds by poll context ("mainTableView", "settings"); 10 s for a missing dictionary, entry or number.
        {K::accessoryInfoPollIntervals, QLatin1String("accessoryInfoPollIntervals"), T::dictionary,
         QVariantMap{{QStringLiteral("mainTableView"), 30.0}, {QStringLiteral("settings"), 5.0}},
         DefaultsReaderRule{0.0, std::numeric_limits<double>::max(), 10.0}},
        // Percent, used unchanged.
        {K::enforcedBrightnessMinimum, QLatin1String("enforcedBrightnessMinimum"), T::number, 3.0, {}},
        {K::enforcedBrightnessMinimumStrano, QLatin1String("enforcedBrightnessMinimumStrano"), T::number, 5.0, {}},
        // Percent; must be registered as an array.
        {K::energySavingMinimumBatteryLevels,
         QLatin1String("energySavingMinimumBatteryLevels"),
         T::integerList,
         integers({10, 20, 30, 40, 50}),
         {}},
        {K::defaultEnergySavingMinimumBatteryLevel,
         QLatin1String("defaultEnergySavingMinimumBatteryLevel"),
         T::integer,
         integerValue(20),
         {}},
        // Serial numbers of the lights the user hid.
        {K::hiddenDeviceIdentifiers, QLatin1String("HiddenDeviceIdentifiers"), T::textList, QVariantList(), {}},
        // A light's internal name to the name the user gave it.
        {K::customDeviceNames, QLatin1String("CustomDeviceNames"), T::dictionary, QVariantMap(), {}},
        // The names of the services of the lights listed in earlier runs, the most recent first.
        {K::knownDeviceServices, QLatin1String("knownDeviceServices"), T::textList, QVariantList(), {}},
        // Seconds; outside 0.1 to 60 the pinger uses 1.0.
        {K::pingTimeout, QLatin1String("pingTimeout"), T::number, 1.0, DefaultsReaderRule{0.1, 60.0, 1.0}},
        // Outside 1 to 15 the pinger uses 3.
        {K::pingTimeoutInARowThreshold, QLatin1String("pingTimeoutInARowThreshold"), T::integer, integerValue(3),
         DefaultsReaderRule{1.0, 15.0, 3.0}},
        {K::minimizePingPayload, QLatin1String("minimizePingPayload"), T::boolean, no, {}},
        // Failures in a row after which the pinger slows down; at or below the threshold above it never does.
        {K::slowDownPingIntervalThreshold,
         QLatin1String("slowDownPingIntervalThreshold"),
         T::integer,
         integerValue(10),
         {}},

        // True when the user has switched error reporting off.
        {K::sentryTrackingDisabled, QLatin1String("sentryTrackingDisabled"), T::boolean, no, {}},
        // True when the user has switched usage analytics off.
        {K::velbrinTrackingDisabled, QLatin1String("velbrinTrackingDisabled"), T::boolean, no, {}},
    };
}

} // namespace

const std::vector<DefaultsKeyEntry>& DefaultsKeys::table()
{
    static const std::vector<DefaultsKeyEntry> entries = makeTable();
    return entries;
}

const DefaultsKeyEntry& DefaultsKeys::entry(DefaultsKey key)
{
    const DefaultsKeyEntry& found = table()[static_cast<size_t>(key)];
    if (found.key != key) {
        qFatal("user-defaults key table out of order at %d", static_cast<int>(key));
    }
    return found;
}

QString DefaultsKeys::name(DefaultsKey key)
{
    return entry(key).name;
}

std::optional<DefaultsKey> DefaultsKeys::fromName(QStringView name)
{
    for (const DefaultsKeyEntry& candidate : table()) {
        if (name == candidate.name) {
            return candidate.key;
        }
    }
    return std::nullopt;
}

QString DefaultsKeys::lastMeasuredLuxValueKey(const QString& serialNumber)
{
    return perLightKey(QLatin1String("lastMeasuredLuxValue_"), serialNumber);
}

QString DefaultsKeys::favoriteScenesKey(const QString& serialNumber)
{
    return perLightKey(QLatin1String("favoriteScenes_"), serialNumber);
}

QString DefaultsKeys::loadedDefaultScenesKey(const QString& serialNumber)
{
    return perLightKey(QLatin1String("loadedDefaultScenes_"), serialNumber);
}

QString DefaultsKeys::unreadableFavoriteScenesKey(const QString& serialNumber)
{
    return perLightKey(QLatin1String("unreadableFavoriteScenes_"), serialNumber);
}

QString DefaultsKeys::favoriteColorsKey(const QString& serialNumber)
{
    return perLightKey(QLatin1String("favoriteColors_"), serialNumber);
}

QString DefaultsKeys::perLightKey(QLatin1String prefix, const QString& serialNumber)
{
    // Percent-encoding leaves A-Z, a-z, 0-9, "-", ".", "_" and "~" alone; "~" is not ours to keep.
    return prefix + QString::fromLatin1(serialNumber.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("~")));
}
