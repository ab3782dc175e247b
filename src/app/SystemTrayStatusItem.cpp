#include "app/SystemTrayStatusItem.h"

#include "app/TrayIconArtwork.h"
#include "app/TrayWatcher.h"
#include "ui/kit/OptionModifier.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace {

// How far from the point it was clicked at a press may still be on the icon: half a panel's icon either way.
constexpr int clickedIconReach = TrayIconArtwork::iconSize / 2;

// On an X11 tray the icon is a window of Qt's own in the tray, and Qt keeps every click from it while a modal window
// runs (a light's settings), as from the program's other windows: the tray would answer nothing, and the menu's Quit
// could not be reached. Like the desktop's menus, the icon stays usable: Qt lets pop-ups through, and to its modal
// rule the icon's window is one (it bypasses the window manager as a pop-up does). A tray over D-Bus has no such
// window; its clicks come over the bus and are never held.
void keepClickableUnderModalWindows(const QWidget& icon)
{
    if (QWindow* window = icon.windowHandle()) {
        window->setFlags((window->flags() & ~Qt::WindowType_Mask) | Qt::Popup);
    }
}

} // namespace

std::unique_ptr<StatusItem> SystemTrayStatusItem::create()
{
    // Qt's own answer only once a tray exists: asking it earlier would keep Qt from a tray host that starts later.
    if (!TrayWatcher::isTrayAvailable(QDBusConnection::sessionBus()) || !QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    return std::make_unique<SystemTrayStatusItem>();
}

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent) : StatusItem(parent), m_icon(new QSystemTrayIcon(this))
{
    m_icon->setIcon(TrayIconArtwork::icon(false));
    // The modified click is found nowhere else.
    m_icon->setToolTip(
        tr("%1\n%2-click to switch all lights on or off", "tray icon tool tip (application name, the key to hold)")
            .arg(QGuiApplication::applicationDisplayName(), OptionModifier::keyName()));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The tray reports no keys with the click, nor where it was; those held now are those held while clicking,
        // and the pointer is still where it clicked.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
        m_lastClick = QCursor::pos();
        // On an X11 tray a click that follows the one before on the icon within the double-click time arrives as a
        // double click in place of the click. The icon has no double-click action: it is a click like any other.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            emit clicked(Qt::LeftButton, modifiers);
        } else if (reason == QSystemTrayIcon::MiddleClick) {
            emit clicked(Qt::MiddleButton, modifiers);
        }
    });
}

SystemTrayStatusItem::~SystemTrayStatusItem()
{
    qApp->removeEventFilter(this);
}

QRect SystemTrayStatusItem::geometry() const
{
    return m_icon->geometry();
}

bool SystemTrayStatusItem::isOnIcon(const QPoint& point) const
{
    if (const QRect icon = geometry(); !icon.isEmpty()) {
        return icon.contains(point);
    }
    return m_lastClick && std::abs(point.x() - m_lastClick->x()) <= clickedIconReach &&
           std::abs(point.y() - m_lastClick->y()) <= clickedIconReach;
}

void SystemTrayStatusItem::setContextMenu(QMenu* menu)
{
    m_icon->setContextMenu(menu);
}

void SystemTrayStatusItem::show()
{
    // The widget the icon shows in has no public type: it is the top-level widget that showing the icon first made.
    const QWidgetList widgetsBeforeShowing = QApplication::topLevelWidgets();
    m_icon->show();
    if (m_iconWidgetType == nullptr) {
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widgetsBeforeShowing.contains(widget) && widget->metaObject() != &QWidget::staticMetaObject) {
                m_iconWidgetType = widget->metaObject();
                qApp->installEventFilter(this);
                break;
            }
        }
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isIconWidget(*widget)) {
            keepClickableUnderModalWindows(*widget);
        }
    }
}

bool SystemTrayStatusItem::isIconWidget(const QObject& object) const
{
    const auto* widget = qobject_cast<const QWidget*>(&object);
    return widget != nullptr && widget->metaObject() == m_iconWidgetType && widget->isWindow() &&
           widget->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

bool SystemTrayStatusItem::eventFilter(QObject* watched, QEvent* event)
{
    // A tray that goes (one that restarts, a panel that is replaced) takes the icon's widget with it, and Qt makes a
    // new one for the next tray, with a window of the widget's own type: it is marked again as it shows.
    if (event->type() == QEvent::Show && isIconWidget(*watched)) {
        keepClickableUnderModalWindows(*static_cast<QWidget*>(watched));
    }
    return StatusItem::eventFilter(watched, event);
}

void SystemTrayStatusItem::hide()
{
    m_icon->hide();
}

void SystemTrayStatusItem::setUpdateBadge(bool shown)
{
    m_icon->setIcon(TrayIconArtwork::icon(shown));
}
