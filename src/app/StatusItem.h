#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QMenu;

// The application's icon in the desktop's tray: it reports clicks on it and carries the application's menu. Only
// the program makes the real one (SystemTrayStatusItem); tests hand in their own, since no tray exists on a machine
// without a desktop.
class StatusItem : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusItem)

public:
    using QObject::QObject;
    ~StatusItem() override = default;

    // Where the icon is on the screen; empty when the tray keeps it to itself.
    virtual QRect geometry() const = 0;
    // Whether a press at the point of the screen was on the icon, as far as the tray lets that be known.
    virtual bool isOnIcon(const QPoint& point) const { return geometry().contains(point); }
    // Where the icon was last clicked from, where the tray does not tell the icon's place; none before a click, or
    // once forgotten.
    virtual std::optional<QPoint> clickPlace() const { return std::nullopt; }
    // The popover the last click opened closed, not for a press on the icon: a later press near that place is
    // another item's.
    virtual void forgetClickPlace() {}
    // The menu the tray shows on a right click; not owned.
    virtual void setContextMenu(QMenu* menu) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The icon with the update badge while an update of the program or of a light's firmware is pending.
    virtual void setUpdateBadge(bool shown) = 0;

signals:
    // A click on the icon with the button (left or middle) and the keys held meanwhile, where the desktop passes them.
    void clicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
};
