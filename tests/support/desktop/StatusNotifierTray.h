#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

class DesktopSession;
class QProcess;

// A StatusNotifierItem tray on a DesktopSession, as the panels of current desktops bring it: a StatusNotifierWatcher
// (status-notifier-watcher) and a host, gtk-sni-tray-standalone, a bar on the top edge of the screen. A program that
// finds it registers its item with the watcher, and the bar shows the item's icon. The tray goes when the two go.
class StatusNotifierTray final {
public:
    explicit StatusNotifierTray(DesktopSession& session);
    ~StatusNotifierTray();
    StatusNotifierTray(const StatusNotifierTray&) = delete;
    StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

    // Starts the watcher, and once it is on the session bus the bar, without waiting for the bar: the host registers
    // while the caller goes on, as a panel's does while the session starts. False (see errorString()) when one of
    // them does not start.
    bool start();
    QString errorString() const { return m_error; }

    // Waits until the process's item is registered with the watcher; false (see errorString()) when it never is.
    bool waitForItem(qint64 processId);
    // Activates the process's item as the bar does on a left click on its icon (org.kde.StatusNotifierItem.Activate),
    // the reply waited for: the click as the program hears it, with no synthesised pointer event for the bar to read.
    // False (see errorString()) without a registered item of the process, or when the item does not answer.
    bool activateItem(qint64 processId);

private:
    // The items registered with the watcher, as it names them; none while no watcher answers.
    QStringList registeredItems();
    // The process's registered item, as the watcher names it; nothing while it has none.
    std::optional<QString> itemOf(qint64 processId);

    DesktopSession& m_session;
    QDBusConnection m_bus;
    QProcess* m_watcher = nullptr;
    QProcess* m_bar = nullptr;
    QString m_error;
};
