/*
 * Subscribes to a fixed list of device-layer notification names and turns each delivery into a
 * plain Post, appended to m_posts in order of arrival. A test reads that log whole, filtered by
 * one name, or reduced to its names when only the order matters. Entries pile up until clear(), so
 * a test that judges a single step clears the log first.
 */
#include "tests/devices/manager/NotificationRecorder.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/light/LightDevice.h"
#include "platform/NotificationCenter.h"

NotificationRecorder::NotificationRecorder(NotificationCenter& center, QObject* parent) : QObject(parent)
{
    using N = DeviceNotifications;
    for (const QLatin1String name :
         {N::deviceDidConnect, N::deviceDidFinishInitialization, N::deviceDidDisconnect,
          N::deviceConfigurationWillChange, N::deviceConfigurationChanged, N::deviceSettingsChanged,
          N::deviceAccessoryInfoChanged, N::deviceDidRename, N::deviceApiEnabledDidChange, N::batteryInfoDidChange,
          N::lightsDidSwitch, N::brightnessDidChange, N::willUploadScene, N::didUploadScene,
          N::colorTemperatureDidChange, N::favoriteColorDidChange, N::favoriteSceneDidChange}) {
        center.addObserver(name, nullptr, this, [this](const NotificationCenter::Notification& notification) {
            // The object and the light are kept as bare addresses: a Post does not own them or
            // keep them alive.
            m_posts.append({notification.name, notification.object.data(), notification.userInfo.keys(),
                            notification.userInfo.value(DeviceNotifications::deviceKey).value<LightDevice*>()});
        });
    }
}

QList<NotificationRecorder::Post> NotificationRecorder::postsNamed(const QString& name) const
{
    QList<Post> result;
    for (const Post& post : m_posts) {
        if (post.name == name) {
            result.append(post);
        }
    }
    return result;
}

QStringList NotificationRecorder::names() const
{
    QStringList result;
    for (const Post& post : m_posts) {
        result.append(post.name);
    }
    return result;
}
