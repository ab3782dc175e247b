#pragma once

#include "desktop/UserNotificationCenter.h"
#include "devices/manager/DeviceManagerClient.h"
#include "ui/presentation/InterfaceServices.h"
#include "updates/SoftwareUpdaterDelegate.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class LightDevice;
class SoftwareUpdater;

// Follows the two kinds of pending updates: a newer Lumidock announced by the update feed, and lights whose firmware
// is older than the image shipped with the program. While either is pending the status item carries a badge, and
// each subject (the program, or one light) gets at most one desktop notification a day within a run.
//
// A found program update posts its notification unless the user asked for the update just now; clicking it (or the
// status item, a few seconds later) lets the next check show the update, which opens its release page. A light's
// notification offers to open its settings, where its firmware is updated. Lights are told apart by serial number,
// so a light that comes back as a new object (its service went away and returned) is still the same subject.
//
// Made when the services start and released when they stop; a device-manager client and the updater's delegate
// meanwhile. Main thread only.
class UpdateManager final : public QObject, public DeviceManagerClient, public SoftwareUpdaterDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateManager)

public:
    // The key of the program's update in updates() and in its notification's user info: no light's key (a serial
    // number, or a UUID) is ever this word.
    static QString appUpdateIdentifier();

    // The interface's services (the device manager whose lights it follows, the preferences that hold the update
    // feed's address) and the manager's own; everything outlives the manager.
    struct Services {
        InterfaceServices interface;
        // Where the desktop notifications go.
        UserNotificationCenter& notifications;
        // The program's updater; null while no update feed is configured.
        SoftwareUpdater* updater;
        QString applicationName;
        // Today's date in the user's time zone.
        std::function<QDate()> today;
        // Badges the status item while an update is pending, and takes the badge away.
        std::function<void(bool pending)> showUpdateBadge;
        // Opens a light's settings, where its firmware notification leads.
        std::function<void(LightDevice& light)> openDeviceSettings;
    };

    explicit UpdateManager(Services services, QObject* parent = nullptr);
    ~UpdateManager() override;

    // The pending updates by key: the program's under appUpdateIdentifier(), a light's under its key.
    const QMap<QString, bool>& updates() const { return m_updates; }
    const QStringList& notificationIDsSent() const { return m_notificationIDsSent; }
    std::optional<bool> authorizedToSendNotifications() const { return m_authorizedToSendNotifications; }
    bool canShowUpdaterPanel() const { return m_canShowUpdaterPanel; }
    // One-time permission for the updater to show the update its next check finds.
    void setCanShowUpdaterPanel(bool allowed) { m_canShowUpdaterPanel = allowed; }

    // When a program update is pending: lets the next check show it, forgets it and checks in the background.
    void checkForUpdatesIfPending();

    // DeviceManagerClient
    bool needsDeviceUpdates() const override { return false; }
    void deviceDidConnect(LightDevice* device) override;
    void deviceDidDisconnect(LightDevice* device) override;

    // SoftwareUpdaterDelegate
    std::optional<QString> feedURLString() override;
    void didFindValidUpdate(const AppcastItem& item) override;
    bool mayShowUpdate(const AppcastItem& item) override;
    void didFinishUpdateCycle() override;

    // A light's key: its serial number, else (no accessory info yet) its object's UUID.
    static QString lightKey(const LightDevice& light);

private:
    void notifyAppUpdateAvailable(const AppcastItem& item);
    void notifyFirmwareUpdateIfAllowed(LightDevice& light);
    void postFirmwareUpdateNotification(LightDevice& light);
    // The prefix followed by ":" and today's date.
    QString notificationIdentifier(const QString& prefix) const;
    // Posts the request unless its identifier was posted today; an identifier whose post failed may be posted again.
    void postOnce(const QString& identifier, const UserNotificationCenter::Request& request);
    // Sets or forgets a subject's entry in updates(), keeping count of the pending ones: lights come and go by the
    // hundred, and the badge follows each of them without a walk over all the others.
    void setPending(const QString& key, bool pending);
    void forget(const QString& key);
    void updateStatusItemIcon();
    void didReceiveResponse(const QString& actionIdentifier, const QVariantMap& userInfo);
    void openDeviceSettingsForFirmware(const QString& key);

    Services m_services;
    QStringList m_notificationIDsSent;
    QMap<QString, bool> m_updates;
    // The entries of m_updates that are true.
    int m_pendingCount = 0;
    std::optional<bool> m_authorizedToSendNotifications;
    bool m_canShowUpdaterPanel = false;
};
