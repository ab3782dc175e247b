/*
 * Presents the favourite controls to assistive technologies as checkable buttons. install()
 * registers a factory that wraps a FavoriteButton or FavoriteActionView in this interface and
 * returns null for other objects. The interface stores nothing of its own: it reads the control's
 * properties and calls its press method by name, so one class serves both widgets. The static
 * notify functions work the other way, announcing a control's change as an event and repainting
 * the control.
 */
#include "ui/favorites/FavoriteAccessible.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoriteButton.h"
#include "ui/kit/AccessibleFactory.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

bool isFavoriteControl(const QObject* object)
{
    return qobject_cast<const FavoriteButton*>(object) != nullptr ||
           qobject_cast<const FavoriteActionView*>(object) != nullptr;
}

QAccessibleInterface* favoriteFactory(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && isFavoriteControl(object)) {
        return new FavoriteAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

FavoriteAccessible::FavoriteAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

void FavoriteAccessible::install()
{
    AccessibleFactory::install(favoriteFactory);
}

void FavoriteAccessible::notifyStateChanged(QWidget* control)
{
    // In a state change event the flags name what changed, not the new value: checked is set here
    // even when the control was just deselected, and the current value comes from state().
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
    control->update();
}

void FavoriteAccessible::notifyValueChanged(QWidget* control)
{
    QAccessibleEvent event(control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    control->update();
}

QString FavoriteAccessible::describe(const LightScene* scene, const std::optional<QColor>& colour)
{
    // A scene wins over a colour when both are set, as it does in FavoriteAppearance::paint().
    if (scene) {
        return QCoreApplication::translate("FavoriteAccessible", "Scene %1", "accessible value of a favourite scene")
            .arg(scene->displayName());
    }
    if (colour) {
        return ColourHelpers::hexString(*colour);
    }
    return QCoreApplication::translate("FavoriteAccessible", "Empty", "accessible value of a free favourite slot");
}

void FavoriteAccessible::drawFocusRing(QPainter& painter, QWidget* control, const QRectF& square)
{
    QStyleOptionFocusRect option;
    option.initFrom(control);
    option.rect = square.toAlignedRect();
    control->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, control);
}

QAccessible::State FavoriteAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = widget()->property("selected").toBool();
    return state;
}

QString FavoriteAccessible::text(QAccessible::Text textType) const
{
    // Value and Description give the same text, so notifyValueChanged() can announce a new value
    // as DescriptionChanged.
    if (textType == QAccessible::Value || textType == QAccessible::Description) {
        return widget()->property("accessibleValue").toString();
    }
    return QAccessibleWidget::text(textType);
}

QStringList FavoriteAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void FavoriteAccessible::doAction(const QString& actionName)
{
    // A disabled control is not pressed; the request goes to the base class instead.
    if (actionName == pressAction() && widget()->isEnabled()) {
        QMetaObject::invokeMethod(widget(), "press");
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
