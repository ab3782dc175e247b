#pragma once

#include "devices/light/DeviceEvent.h"
#include "remote/RemoteRecords.h"
#include "securechannel/jsonrpc/JsonRpcNotification.h"

#include <QLatin1String>

#include <optional>

class LightDevice;

// The six announcements the control server makes unasked, with their method names.
enum class RemoteNotificationKind {
    applicationClosing = 0,
    deviceAdded = 1,
    deviceRemoved = 2,
    deviceRenamed = 3,
    deviceConfigurationChanged = 4,
    deviceConfigurationIsChanging = 5,
};

// Turns a light's events into the notifications the control server's clients receive: a light that appears,
// leaves, is renamed, changes or starts changing its configuration. Hidden lights and lights whose API is disabled
// are not announced as added, so a client never sees a light it could not use; one that leaves is announced unless
// it was still initialising, so a client that saw it come also sees it go.
//
// Main thread only. Build one only while some client listens: the records cost work and log lines.
class RemoteNotifications final {
public:
    RemoteNotifications() = delete;

    static QLatin1String method(RemoteNotificationKind kind);
    static JsonRpcNotification makeNotification(RemoteNotificationKind kind, std::optional<Json> params = std::nullopt);

    // The notification for an event of the light; nothing for an event clients are not told of, or a light that is
    // not announced (logged). Script scenes among the favourites report the colours the source derives.
    static std::optional<JsonRpcNotification> forEvent(DeviceEvent event, LightDevice& light,
                                                       const RemoteRecords::SceneColors& sceneColors = {});

private:
    static std::optional<JsonRpcNotification> deviceAdded(LightDevice& light);
    static std::optional<JsonRpcNotification> deviceRemoved(LightDevice& light);
    static std::optional<JsonRpcNotification> deviceRenamed(LightDevice& light);
    static std::optional<JsonRpcNotification> configuration(LightDevice& light, RemoteNotificationKind kind,
                                                            bool addFavorites,
                                                            const RemoteRecords::SceneColors& sceneColors);
    static std::optional<JsonRpcNotification> withDeviceRecord(LightDevice& light, RemoteNotificationKind kind,
                                                               const char* operation);
};
