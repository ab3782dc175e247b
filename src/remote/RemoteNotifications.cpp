/*
 * Turns a device event into the JSON-RPC notification for clients, or into nothing when they are
 * not to hear of it. forEvent picks a builder by event; the builder first applies its own
 * visibility rule, then asks RemoteRecords for the record and wraps it with the method name of its
 * kind. Added, removed and renamed lights carry the short device record, configuration events the
 * full one. No state is kept between events, so each decision rests on the light as it is at the
 * call.
 */
#include "remote/RemoteNotifications.h"

#include "devices/light/LightDevice.h"
#include "foundation/logging/Logger.h"
#include "remote/RemoteRecords.h"

#include <array>

namespace {

// Indexed by the numeric value of RemoteNotificationKind, so the order must follow the enum:
// deviceRenamed is 3 and finds the fourth entry. A new kind needs its name at the same position,
// or at() throws or returns another kind's name.
constexpr std::array<QLatin1String, 6> methods{
    QLatin1String("applicationClosing"),
    QLatin1String("deviceAdded"),
    QLatin1String("deviceRemoved"),
    QLatin1String("deviceRenamed"),
    QLatin1String("deviceConfigurationChanged"),
    QLatin1String("deviceConfigurationIsChanging"),
};

// The three texts go into one arg call, which fills all places in a single pass; a light name
// containing "%1" is therefore not taken for a placeholder.
void logIgnored(const char* operation, const char* reason, const LightDevice& light)
{
    LD_LOG(Info, JsonRpc,
           QStringLiteral("%1 will ignore %2: %3").arg(QLatin1String(operation), QLatin1String(reason), light.name()));
}

} // namespace

QLatin1String RemoteNotifications::method(RemoteNotificationKind kind)
{
    return methods.at(static_cast<std::size_t>(kind));
}

JsonRpcNotification RemoteNotifications::makeNotification(RemoteNotificationKind kind, std::optional<Json> params)
{
    return JsonRpcNotification(QString(method(kind)), std::move(params));
}

std::optional<JsonRpcNotification> RemoteNotifications::forEvent(DeviceEvent event, LightDevice& light,
                                                                 const RemoteRecords::SceneColors& sceneColors)
{
    switch (event) {
    case DeviceEvent::deviceDidConnect:
        return deviceAdded(light);
    case DeviceEvent::deviceDidDisconnect:
        return deviceRemoved(light);
    case DeviceEvent::deviceNameDidChange:
        return deviceRenamed(light);
    case DeviceEvent::deviceConfigurationDidChange:
    // A battery change has no method of its own: the battery is part of the configuration record,
    // so the whole record is sent again.
    case DeviceEvent::batteryInfoDidChange:
        return configuration(light, RemoteNotificationKind::deviceConfigurationChanged, true, sceneColors);
    // Favourites are left out here, unlike in the finished change above.
    case DeviceEvent::willUploadScene:
        return configuration(light, RemoteNotificationKind::deviceConfigurationIsChanging, false, sceneColors);
    // To a client, losing API access looks like the light leaving, and regaining it like the light
    // arriving.
    case DeviceEvent::deviceApiEnabledDidChange:
        return light.apiAccessDisabled() ? deviceRemoved(light) : deviceAdded(light);
    default:
        return std::nullopt;
    }
}

std::optional<JsonRpcNotification> RemoteNotifications::deviceAdded(LightDevice& light)
{
    const char* operation = "deviceDidConnect(_:)";
    if (light.hidden()) {
        logIgnored(operation, "hidden device", light);
        return std::nullopt;
    }
    if (light.apiAccessDisabled()) {
        logIgnored(operation, "device with disabled API", light);
        return std::nullopt;
    }
    return withDeviceRecord(light, RemoteNotificationKind::deviceAdded, operation);
}

std::optional<JsonRpcNotification> RemoteNotifications::deviceRemoved(LightDevice& light)
{
    const char* operation = "deviceDidDisconnect(_:)";
    // Both conditions must hold: a hidden light past initialising is still announced as gone.
    // Disabled API access must not be tested here, because forEvent comes this way exactly when
    // access has just been disabled, and the removal would be swallowed.
    if (light.hidden() && light.initializing()) {
        logIgnored(operation, "hidden device", light);
        return std::nullopt;
    }
    return withDeviceRecord(light, RemoteNotificationKind::deviceRemoved, operation);
}

std::optional<JsonRpcNotification> RemoteNotifications::deviceRenamed(LightDevice& light)
{
    const char* operation = "deviceNameDidChange(_:)";
    if (light.hidden()) {
        logIgnored(operation, "hidden device", light);
        return std::nullopt;
    }
    return withDeviceRecord(light, RemoteNotificationKind::deviceRenamed, operation);
}

std::optional<JsonRpcNotification> RemoteNotifications::configuration(LightDevice& light, RemoteNotificationKind kind,
                                                                      bool addFavorites,
                                                                      const RemoteRecords::SceneColors& sceneColors)
{
    const char* operation = "sendDeviceConfigurationDidChange(_:method:addFavorites:)";
    if (light.hidden()) {
        logIgnored(operation, "hidden device", light);
        return std::nullopt;
    }
    std::optional<Json> record;
    if (const std::optional<Json> lights = RemoteRecords::lightsDictionary(light)) {
        record = RemoteRecords::configurationDictionary(light, *lights, addFavorites, sceneColors);
    }
    // Reached when the light has no current values or no accessory info. This is logged as an
    // error, while the skipped lights elsewhere are logged as information.
    if (!record) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("%1 could not generate notification for device: %2")
                   .arg(QLatin1String(operation), light.name()));
        return std::nullopt;
    }
    return makeNotification(kind, std::move(record));
}

std::optional<JsonRpcNotification>
RemoteNotifications::withDeviceRecord(LightDevice& light, RemoteNotificationKind kind, const char* operation)
{
    std::optional<Json> record = RemoteRecords::deviceInfoDictionary(&light);
    if (!record) {
        logIgnored(operation, "non light device", light);
        return std::nullopt;
    }
    return makeNotification(kind, std::move(record));
}
