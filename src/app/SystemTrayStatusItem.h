#pragma once

#include "app/StatusItem.h"

#include <QPoint>

#include <memory>
#include <optional>

class QSystemTrayIcon;

// The status item in the desktop's tray (a StatusNotifierItem or the older system tray), drawn with the application's
// menu-bar icon (with a badge while an update is pending) outlined to read on light and dark panels alike. The icon
// answers clicks and opens its menu also while a modal window runs, in every tray it is put in.
class SystemTrayStatusItem final : public StatusItem {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemTrayStatusItem)

public:
    // Null when the desktop has no tray (TrayWatcher tells when one appears).
    static std::unique_ptr<StatusItem> create();

    explicit SystemTrayStatusItem(QObject* parent = nullptr);
    ~SystemTrayStatusItem() override;

    QRect geometry() const override;
    // On an X11 tray, on the icon's window. A tray over D-Bus keeps the icon's place to itself and only says that it
    // was clicked: the icon is taken to be where the pointer was then, as large as a panel's icon, centred there (a
    // neighbouring item's place is not this icon's).
    bool isOnIcon(const QPoint& point) const override;
    std::optional<QPoint> clickPlace() const override { return m_lastClick; }
    void forgetClickPlace() override { m_lastClick.reset(); }
    void setContextMenu(QMenu* menu) override;
    void show() override;
    void hide() override;
    void setUpdateBadge(bool shown) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the object is a widget Qt shows the icon in: of the type of the first, a top-level window outside the
    // window manager's care.
    bool isIconWidget(const QObject& object) const;

    QSystemTrayIcon* m_icon;
    // Where the pointer was when the icon was last clicked, until forgotten.
    std::optional<QPoint> m_lastClick;
    // The type of the widget Qt shows the icon in on an X11 tray, once shown; none on a tray over D-Bus.
    const QMetaObject* m_iconWidgetType = nullptr;
};
