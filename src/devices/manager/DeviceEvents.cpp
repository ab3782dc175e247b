/*
 * Ties each device event to its name, its notification, an object kind and a client method in one
 * constant table. row() uses the event's number directly as the index, so the table has to match
 * the enumeration row for row. Two compile-time checks hold it to that, and a mismatch stops the
 * build.
 */
#include "devices/manager/DeviceEvents.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/manager/DeviceManagerClient.h"

#include <QtGlobal>

#include <array>

namespace {

using Event = DeviceEvent;
using Object = DeviceEvents::Object;
using Client = DeviceManagerClient;
using N = DeviceNotifications;

// In the order of the enumeration, which row() relies on.
constexpr std::array<DeviceEvents::Row, 11> table{{
    {Event::deviceDidConnect, QLatin1String("deviceDidConnect"), N::deviceDidConnect, Object::light,
     &Client::deviceDidConnect},
    {Event::deviceDidDisconnect, QLatin1String("deviceDidDisconnect"), N::deviceDidDisconnect, Object::light,
     &Client::deviceDidDisconnect},
    {Event::deviceNameDidChange, QLatin1String("deviceNameDidChange"), N::deviceDidRename, Object::managerAndUserInfo,
     &Client::deviceNameDidChange},
    {Event::deviceConfigurationWillChange, QLatin1String("deviceConfigurationWillChange"),
     N::deviceConfigurationWillChange, Object::lightAndUserInfo, &Client::deviceConfigurationWillChange},
    {Event::deviceConfigurationDidChange, QLatin1String("deviceConfigurationDidChange"), N::deviceConfigurationChanged,
     Object::lightAndUserInfo, &Client::deviceConfigurationDidChange},
    {Event::deviceSettingsDidChange, QLatin1String("deviceSettingsDidChange"), N::deviceSettingsChanged,
     Object::managerAndUserInfo, &Client::deviceSettingsDidChange},
    {Event::deviceInfoDidChange, QLatin1String("deviceInfoDidChange"), N::deviceAccessoryInfoChanged,
     Object::managerAndUserInfo, &Client::deviceInfoDidChange},
    {Event::deviceApiEnabledDidChange, QLatin1String("deviceApiEnabledDidChange"), N::deviceApiEnabledDidChange,
     Object::light, &Client::deviceApiEnabledDidChange},
    {Event::batteryInfoDidChange, QLatin1String("batteryInfoDidChange"), N::batteryInfoDidChange,
     Object::managerAndUserInfo, &Client::batteryInfoDidChange},
    {Event::willUploadScene, QLatin1String("willUploadScene"), N::willUploadScene, Object::managerAndUserInfo,
     &Client::willUploadScene},
    {Event::didUploadScene, QLatin1String("didUploadScene"), N::didUploadScene, Object::managerAndUserInfo,
     &Client::didUploadScene},
}};

// With the first two rows swapped, table[0] would hold the event numbered 1 and the answer would
// be false. This also requires the enumerators to count from 0 without gaps.
constexpr bool inEnumerationOrder()
{
    for (std::size_t index = 0; index < table.size(); ++index) {
        if (static_cast<std::size_t>(table[index].event) != index) {
            return false;
        }
    }
    return true;
}
static_assert(inEnumerationOrder(), "the device events' table must follow the enumeration");
// Takes didUploadScene as the last event: 10 + 1 = 11 rows. An event inserted before it makes this
// 12 and fails the check; one added after it must be named here instead.
static_assert(table.size() == static_cast<std::size_t>(DeviceEvent::didUploadScene) + 1,
              "every device event needs a row");

} // namespace

// The row lives in static storage, so the reference may be kept. at() throws for a number beyond
// the table, such as one cast from a bad integer.
const DeviceEvents::Row& DeviceEvents::row(DeviceEvent event)
{
    return table.at(static_cast<std::size_t>(event));
}
