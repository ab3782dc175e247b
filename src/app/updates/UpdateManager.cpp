/*
 * Turns updater results and light connections into pending entries, a badge and desktop
 * notifications. Each finding goes through setPending(), which keeps m_pendingCount in step with
 * m_updates, and then updateStatusItemIcon(). Notifications pass through postOnce(), which drops
 * identifiers already sent. A clicked notification comes back through didReceiveResponse(), which
 * uses its user info to open a light's settings or start a new check. The m_canShowUpdaterPanel
 * flag links that check to the updater's later question whether the update may be shown.
 */
#include "app/updates/UpdateManager.h"

#include "devices/light/LightDevice.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/logging/Logger.h"
#include "updates/SoftwareUpdater.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

const QString kAppNotificationPrefix = QStringLiteral("com.trandel.AccessoryLumidock.update");
const QString kFirmwareNotificationPrefix = QStringLiteral("com.trandel.AccessoryLumidock.update:dev_");
const QString kFirmwareCategory = QStringLiteral("firmware-update");
const QString kUpdateAction = QStringLiteral("update");
const QString kIdentifierKey = QStringLiteral("identifier");
const QString kDeviceKey = QStringLiteral("deviceUID");

QString translated(const char* text, const char* comment)
{
    return QCoreApplication::translate("UpdateManager", text, comment);
}

} // namespace

QString UpdateManager::appUpdateIdentifier()
{
    return QStringLiteral("application");
}

UpdateManager::UpdateManager(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    if (m_services.updater) {
        m_services.updater->setDelegate(this);
    }
    UserNotificationCenter& centre = m_services.notifications;
    centre.setNotificationCategories({{kFirmwareCategory, {{kUpdateAction, translated("Update Firmware…", "")}}}});
    connect(&centre, &UserNotificationCenter::didReceiveResponse, this, &UpdateManager::didReceiveResponse);
    centre.getAuthorizationStatus(this, [this](UserNotificationCenter::AuthorizationStatus status) {
        // An undetermined status leaves the optional empty, so "not known yet" stays distinct from
        // a refusal.
        if (status != UserNotificationCenter::AuthorizationStatus::notDetermined) {
            m_authorizedToSendNotifications = status == UserNotificationCenter::AuthorizationStatus::authorized;
        }
    });
}

UpdateManager::~UpdateManager()
{
    // Cleared only while it still points here, so a delegate set by someone else in the meantime
    // is kept.
    if (m_services.updater && m_services.updater->delegate() == this) {
        m_services.updater->setDelegate(nullptr);
    }
}

QString UpdateManager::lightKey(const LightDevice& light)
{
    const AccessoryInfo* info = light.currentAccessoryInfo();
    // An empty serial number counts as missing; otherwise all lights without one would share a
    // single empty key and overwrite each other's entries.
    return info && !info->serialNumber().isEmpty() ? info->serialNumber() : light.uid();
}

void UpdateManager::checkForUpdatesIfPending()
{
    if (!m_updates.value(appUpdateIdentifier())) {
        return;
    }
    // Permission and removal both come before the check starts. The check's didFindValidUpdate()
    // reads the permission and sets the entry again, which a forget() placed after it could erase.
    m_canShowUpdaterPanel = true;
    forget(appUpdateIdentifier());
    if (m_services.updater) {
        m_services.updater->checkForUpdatesInBackground();
    }
}

void UpdateManager::deviceDidConnect(LightDevice* device)
{
    if (device == nullptr || device->hidden()) {
        return;
    }
    const bool available = device->isFirmwareUpdateAvailable();
    // Stored even when false, so a light that returns with current firmware clears its earlier
    // true. It must precede the notification, whose delayed path looks the entry up again.
    setPending(lightKey(*device), available);
    if (available) {
        notifyFirmwareUpdateIfAllowed(*device);
    }
    updateStatusItemIcon();
}

void UpdateManager::deviceDidDisconnect(LightDevice* device)
{
    if (device == nullptr) {
        return;
    }
    forget(lightKey(*device));
    updateStatusItemIcon();
}

std::optional<QString> UpdateManager::feedURLString()
{
    const std::optional<QString> feed = m_services.interface.preferences.stringValue(DefaultsKey::updaterFeedURL);
    // An empty stored address is reported as no address at all.
    return feed && !feed->isEmpty() ? feed : std::nullopt;
}

void UpdateManager::didFindValidUpdate(const AppcastItem& item)
{
    setPending(appUpdateIdentifier(), true);
    updateStatusItemIcon();
    // The flag is only read here; mayShowUpdate() is what uses it up. If it were consumed first, a
    // check the user asked for would also post a notification.
    if (!m_canShowUpdaterPanel) {
        notifyAppUpdateAvailable(item);
    }
}

bool UpdateManager::mayShowUpdate(const AppcastItem&)
{
    // Reads and clears in one step, so one permission allows one update: a second call without a
    // new grant returns false.
    const bool allowed = std::exchange(m_canShowUpdaterPanel, false);
    LD_LOG(Debug, General, allowed ? QStringLiteral("true") : QStringLiteral("false"));
    return allowed;
}

void UpdateManager::didFinishUpdateCycle()
{
    // The permission was for this check: a check that found nothing must not leave it to a later one, which would
    // then open the browser unasked.
    m_canShowUpdaterPanel = false;
}

void UpdateManager::notifyAppUpdateAvailable(const AppcastItem& item)
{
    //: SOFTWARE_UPDATE_AVAILABLE_TITLE
    const QString title = translated("Software Update Available", "update notification");
    //: SOFTWARE_UPDATE_AVAILABLE_MESSAGE
    const QString body = translated("%1 %2 is now available.", "update notification")
                             .arg(m_services.applicationName, item.displayVersion);
    postOnce(notificationIdentifier(kAppNotificationPrefix),
             {title,
              body,
              {{kIdentifierKey, appUpdateIdentifier()}},
              translated("Show Release Page", "update notification's click action"),
              QString()});
}

void UpdateManager::notifyFirmwareUpdateIfAllowed(LightDevice& light)
{
    // True only for a known yes. An empty optional and an earlier false both go on to ask again.
    if (m_authorizedToSendNotifications == true) {
        postFirmwareUpdateNotification(light);
        return;
    }
    // Asked again rather than given up: the notification server may start after the program, both being started
    // at login. The light is notified once the answer is in.
    m_services.notifications.getAuthorizationStatus(
        this, [this, guard = QPointer<LightDevice>(&light)](UserNotificationCenter::AuthorizationStatus status) {
            // The answer is stored for all lights, so after a yes the next one is notified without
            // asking.
            m_authorizedToSendNotifications = status == UserNotificationCenter::AuthorizationStatus::authorized;
            if (!*m_authorizedToSendNotifications) {
                LD_LOG(Default, General, QStringLiteral("no notification server answers: no firmware notification"));
                return;
            }
            // By the time the answer arrives the light may have been destroyed, which empties the
            // guard, or disconnected or updated, which leaves its entry missing or false. A
            // missing key reads as false.
            if (guard && m_updates.value(lightKey(*guard))) {
                postFirmwareUpdateNotification(*guard);
            }
        });
}

void UpdateManager::postFirmwareUpdateNotification(LightDevice& light)
{
    const QString key = lightKey(light);
    //: FIRMWARE_UPDATE_AVAILABLE_TITLE
    const QString title = translated("Firmware Update Available", "update notification");
    //: FIRMWARE_UPDATE_AVAILABLE_MESSAGE
    const QString body = translated("A firmware update is available for %1.", "update notification").arg(light.name());
    // The key is part of the identifier, so each light has its own daily limit. For a light with
    // key A1 it ends in "dev_A1:" and the date.
    postOnce(notificationIdentifier(kFirmwareNotificationPrefix + key),
             {title,
              body,
              {{kDeviceKey, key}},
              translated("Open Light Settings", "firmware notification's click action"),
              kFirmwareCategory});
}

void UpdateManager::postOnce(const QString& identifier, const UserNotificationCenter::Request& request)
{
    if (m_notificationIDsSent.contains(identifier)) {
        return;
    }
    // Recorded before the outcome is known, so a repeat request is dropped while the first is
    // still on its way. A failed delivery removes it again and so permits another attempt.
    m_notificationIDsSent.append(identifier);
    m_services.notifications.add(request, this, [this, identifier](bool delivered) {
        if (!delivered) {
            m_notificationIDsSent.removeAll(identifier);
        }
    });
}

QString UpdateManager::notificationIdentifier(const QString& prefix) const
{
    // The date makes the limit daily: once today() moves on, the same subject yields a new
    // identifier that postOnce() has not seen.
    return prefix + QLatin1Char(':') + m_services.today().toString(QStringLiteral("yyyy-MM-dd"));
}

void UpdateManager::setPending(const QString& key, bool pending)
{
    // A new key starts as false, so the difference is right for new and known entries alike: false
    // to true adds 1, true to true adds 0, true to false subtracts 1. The count must be adjusted
    // before the entry is overwritten.
    bool& entry = m_updates[key];
    m_pendingCount += static_cast<int>(pending) - static_cast<int>(entry);
    entry = pending;
}

void UpdateManager::forget(const QString& key)
{
    // take() removes the entry and returns its value, or false for an unknown key. Forgetting a
    // subject twice therefore subtracts nothing the second time.
    m_pendingCount -= static_cast<int>(m_updates.take(key));
}

void UpdateManager::updateStatusItemIcon()
{
    if (m_services.showUpdateBadge) {
        m_services.showUpdateBadge(m_pendingCount > 0);
    }
}

// The action identifier is ignored, so the notification's button and a click on its body lead to
// the same place. The user info alone decides, and a key that is absent or not a string is
// skipped.
void UpdateManager::didReceiveResponse(const QString&, const QVariantMap& userInfo)
{
    const QVariant device = userInfo.value(kDeviceKey);
    if (device.typeId() == QMetaType::QString) {
        openDeviceSettingsForFirmware(device.toString());
    }
    const QVariant identifier = userInfo.value(kIdentifierKey);
    if (identifier.typeId() == QMetaType::QString && identifier.toString() == appUpdateIdentifier()) {
        checkForUpdatesIfPending();
    }
}

void UpdateManager::openDeviceSettingsForFirmware(const QString& key)
{
    const QList<LightDevice*> devices = m_services.interface.deviceManager.devices();
    const auto light = std::find_if(devices.cbegin(), devices.cend(),
                                    [&key](const LightDevice* candidate) { return lightKey(*candidate) == key; });
    // The light may have gone since its notification was posted; then no key matches and nothing
    // opens.
    if (light != devices.cend()) {
        m_services.openDeviceSettings(**light);
    }
}
