#pragma once

#include "app/StatusItem.h"

#include <memory>

class QSystemTrayIcon;

// The status item in the desktop's tray (a StatusNotifierItem or the older system tray), drawn with the application's
// menu-bar icon (with a badge while an update is pending) outlined to read on light and dark panels alike. The icon
// answers clicks and opens its menu also while a modal window runs.
class SystemTrayStatusItem final : public StatusItem {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemTrayStatusItem)

public:
    // Null when the desktop has no tray (TrayWatcher tells when one appears).
    static std::unique_ptr<StatusItem> create();

    explicit SystemTrayStatusItem(QObject* parent = nullptr);
    ~SystemTrayStatusItem() override;

    QRect geometry() const override;
    void setContextMenu(QMenu* menu) override;
    void show() override;
    void hide() override;
    void setUpdateBadge(bool shown) override;

private:
    QSystemTrayIcon* m_icon;
};
