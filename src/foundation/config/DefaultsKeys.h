#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <vector>

// Every user-defaults key the program reads or writes. The first twenty-two are the keys of the interface and the
// application shell; then the keys read by the device model, the light devices and discovery; last the telemetry
// switches.
enum class DefaultsKey {
    debug,
    enabledLaunchOnLogin,
    disableFirmwareUpdateOverlay,
    linkAccessoryControls,
    turnAllDevicesOffOnSleepOrPowerOff,
    wifiConnectionBehaviorForSetup,
    batterySettingsHidden,
    ledSettingsHidden,
    advancedSettingsVisible,
    remoteSettingsHidden,
    legacyLauncherDefaultsKey,
    reviewWorthyActionCount,
    lastReviewRequestDate,
    lastReviewRequestAppVersion,
    hideDeleteColorAlert,
    hideDeleteSceneAlert,
    updaterFeedURL,
    automaticallyChecksForUpdates,
    lastUpdateCheckDate,
    desktopEntryOfferDeclined,
    useStagingAIConnectorURL,
    mainWindowFrame,

    httpRequestTimeout,
    devicesUpdateTimerInterval,
    lightValuesPollInterval,
    lightSettingsPollInterval,
    batteryInfoPollInterval,
    accessoryInfoPollIntervals,
    enforcedBrightnessMinimum,
    enforcedBrightnessMinimumStrano,
    energySavingMinimumBatteryLevels,
    defaultEnergySavingMinimumBatteryLevel,
    hiddenDeviceIdentifiers,
    customDeviceNames,
    knownDeviceServices,
    pingTimeout,
    pingTimeoutInARowThreshold,
    minimizePingPayload,
    slowDownPingIntervalThreshold,

    sentryTrackingDisabled,
    velbrinTrackingDisabled,
};

// The type of a key's value. A number is a floating-point value; a dictionary maps texts to values.
enum class DefaultsValueType { boolean, integer, number, text, date, integerList, textList, dictionary };

// A reader's own limits on a registered value: a value outside [minimum, maximum] is replaced by the fallback. For
// a dictionary of numbers the fallback also stands for a missing entry.
struct DefaultsReaderRule {
    double minimum;
    double maximum;
    double fallback;

    bool accepts(double value) const { return value >= minimum && value <= maximum; }
};

struct DefaultsKeyEntry {
    DefaultsKey key;
    QLatin1String name;
    DefaultsValueType type;
    // The value the shipped "Defaults" property list registers for the key.
    QVariant registeredDefault;
    std::optional<DefaultsReaderRule> rule;
};

// The typed table of all user-defaults keys: key text, value type, registered default and reader rule.
class DefaultsKeys final {
public:
    DefaultsKeys() = delete;

    // One entry per key, in the order of DefaultsKey.
    static const std::vector<DefaultsKeyEntry>& table();
    static const DefaultsKeyEntry& entry(DefaultsKey key);

    // The stored key text; it is the case name except for "LinkAccessoryControls", "shouldLaunchOnLogin",
    // "HiddenDeviceIdentifiers" and "CustomDeviceNames".
    static QString name(DefaultsKey key);
    // The key with exactly this text, or nothing.
    static std::optional<DefaultsKey> fromName(QStringView name);

    // "lastMeasuredLuxValue_" followed by the serial number (integer, lux; no registered default).
    static QString lastMeasuredLuxValueKey(const QString& serialNumber);
    // "favoriteScenes_" followed by the serial number (text: the JSON array of the light's favourite scenes).
    static QString favoriteScenesKey(const QString& serialNumber);
    // "loadedDefaultScenes_" followed by the serial number (text list: the scene scripts already offered as
    // favourites).
    static QString loadedDefaultScenesKey(const QString& serialNumber);
    // "unreadableFavoriteScenes_" followed by the serial number (text: stored favourite scenes that could not all be
    // read, kept aside before the list is written again).
    static QString unreadableFavoriteScenesKey(const QString& serialNumber);
    // "favoriteColors_" followed by the serial number (text list: "#RRGGBB" per favourite colour).
    static QString favoriteColorsKey(const QString& serialNumber);

    // A key made of a prefix and a light's serial number. The serial comes from the light, so everything but
    // [A-Za-z0-9._-] is percent-encoded: it can never reach into another key or the settings file's syntax.
    static QString perLightKey(QLatin1String prefix, const QString& serialNumber);
};
