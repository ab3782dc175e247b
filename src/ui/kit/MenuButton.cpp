/*
 * Pairs a tool button with an accessible object of its own, so that a press and either accessible
 * action lead to the same menu. The constructor registers the factory for that object. setMenu()
 * ties the button to the menu's closing, after which menuClosed() corrects the hover state and
 * repaints.
 */
#include "ui/kit/MenuButton.h"

#include "ui/kit/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

class MenuButtonAccessible final : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(MenuButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // Offered under the same two conditions that doAction() checks again, since the button may
        // be disabled or lose its menu between the two calls.
        if (widget()->isEnabled() && button().menu() != nullptr) {
            names << showMenuAction() << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (!widget()->isEnabled() || button().menu() == nullptr) {
            return;
        }
        // The menu runs its own event loop: opened later, the tool asking for it gets its answer first.
        QMetaObject::invokeMethod(&button(), &QToolButton::showMenu, Qt::QueuedConnection);
    }

private:
    // The cast holds because the constructor takes nothing but a MenuButton.
    MenuButton& button() const { return *static_cast<MenuButton*>(widget()); }
};

} // namespace

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent)
{
    // Consulted before Qt's own factory, which would make the stock tool button object.
    AccessibleFactory::install(AccessibleFactory::of<MenuButton, MenuButtonAccessible>);
    setPopupMode(QToolButton::InstantPopup);
}

void MenuButton::setMenu(QMenu* menu)
{
    // Dropping the old connection first keeps a replaced menu from reaching this button, and keeps
    // a menu that is set twice from being connected twice.
    if (QMenu* previous = this->menu()) {
        disconnect(previous, &QMenu::aboutToHide, this, &MenuButton::menuClosed);
    }
    QToolButton::setMenu(menu);
    if (menu != nullptr) {
        // Queued: the menu is still up while it announces that it goes.
        connect(menu, &QMenu::aboutToHide, this, &MenuButton::menuClosed, Qt::QueuedConnection);
    }
}

void MenuButton::menuClosed()
{
    // The style option takes its hover state from this attribute. With the pointer still over the
    // button the attribute stays, so the hover is kept.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        setAttribute(Qt::WA_UnderMouse, false);
    }
    update();
}

void MenuButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Cleared after initStyleOption(), which sets the flag again for a button with a menu. Only
    // the drawing changes; the menu still opens.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
