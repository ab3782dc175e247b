#include "app/SystemTrayStatusItem.h"

#include "ui/kit/NamedImages.h"
#include "ui/kit/OptionModifier.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace {

constexpr int iconSize = 22;

QIcon trayIcon(bool badged)
{
    const QString iconName = badged ? QStringLiteral("ld_menubaricon_update") : QStringLiteral("ld_menubaricon");
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(NamedImages::pixmap(iconName, QSize(iconSize, iconSize), ratio, QColor(Qt::white)));
    }
    return icon;
}

} // namespace

std::unique_ptr<StatusItem> SystemTrayStatusItem::create()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    return std::make_unique<SystemTrayStatusItem>();
}

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent) : StatusItem(parent), m_icon(new QSystemTrayIcon(this))
{
    m_icon->setIcon(trayIcon(false));
    // The modified click is found nowhere else.
    m_icon->setToolTip(
        tr("%1\n%2-click to switch all lights on or off", "tray icon tool tip (application name, the key to hold)")
            .arg(QGuiApplication::applicationDisplayName(), OptionModifier::keyName()));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The tray reports no keys with the click; those held now are those held while clicking.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
        if (reason == QSystemTrayIcon::Trigger) {
            emit clicked(Qt::LeftButton, modifiers);
        } else if (reason == QSystemTrayIcon::MiddleClick) {
            emit clicked(Qt::MiddleButton, modifiers);
        }
    });
}

SystemTrayStatusItem::~SystemTrayStatusItem() = default;

QRect SystemTrayStatusItem::geometry() const
{
    return m_icon->geometry();
}

void SystemTrayStatusItem::setContextMenu(QMenu* menu)
{
    m_icon->setContextMenu(menu);
}

void SystemTrayStatusItem::show()
{
    m_icon->show();
}

void SystemTrayStatusItem::hide()
{
    m_icon->hide();
}

void SystemTrayStatusItem::setUpdateBadge(bool shown)
{
    m_icon->setIcon(trayIcon(shown));
}
