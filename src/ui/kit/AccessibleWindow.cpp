#include "ui/kit/AccessibleWindow.h"

#include "ui/kit/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr const char* declaredProperty = "lumidockAccessibleWindow";

// Consulted before Qt's own factory, which makes a plain widget a "client" area (a filler to assistive tools).
QAccessibleInterface* windowFactory(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow() || !AccessibleWindow::isDeclared(*widget)) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void AccessibleWindow::declare(QWidget& window)
{
    AccessibleFactory::install(windowFactory);
    window.setProperty(declaredProperty, true);
}

bool AccessibleWindow::isDeclared(const QWidget& window)
{
    return window.property(declaredProperty).toBool();
}
