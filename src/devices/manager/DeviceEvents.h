#pragma once

#include "devices/light/DeviceEvent.h"

#include <QLatin1String>

class DeviceManagerClient;
class LightDevice;

// The one table of the device events: for each its name (also the name of the client member it calls), the
// notification it is posted as, the object that notification carries, and the client member.
struct DeviceEvents final {
    DeviceEvents() = delete;

    // Which object a notification carries and whether the light is also in its user info (under
    // DeviceNotifications::deviceKey).
    enum class Object { light, lightAndUserInfo, managerAndUserInfo };

    struct Row {
        DeviceEvent event;
        QLatin1String name;
        QLatin1String notification;
        Object object;
        void (DeviceManagerClient::*clientMember)(LightDevice* device);
    };

    static const Row& row(DeviceEvent event);
};
