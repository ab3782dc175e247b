#include "tests/support/ui/FocusWalk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>

QList<QWidget*> FocusWalk::walk(QWidget& window, bool forward, int limit)
{
    QList<QWidget*> visited;
    QWidget* const start = window.focusWidget();
    QWidget* at = start;
    for (int press = 0; at != nullptr && press < limit; ++press) {
        if (forward) {
            QTest::keyClick(at, Qt::Key_Tab);
        } else {
            QTest::keyClick(at, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        QWidget* const now = window.focusWidget();
        if (now == nullptr || now == at || now->window() != &window) {
            break;
        }
        visited.append(now);
        if (now == start) {
            break;
        }
        at = now;
    }
    return visited;
}

QList<QWidget*> FocusWalk::tabStops(QWidget& window)
{
    QList<QWidget*> stops;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (widget->focusProxy() == nullptr && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            widget->isVisible() && widget->isEnabled() && widget->window() == &window) {
            stops.append(widget);
        }
    }
    return stops;
}

QList<QWidget*> FocusWalk::focusables(QWidget& window)
{
    QList<QWidget*> found;
    for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisible() && widget->isEnabled() &&
            widget->window() == &window) {
            found.append(widget);
        }
    }
    return found;
}

std::optional<QString> FocusWalk::roundTripFault(QWidget& window)
{
    QWidget* const start = window.focusWidget();
    if (start == nullptr) {
        return QStringLiteral("nothing in the window has the focus");
    }
    const QList<QWidget*> controls = focusables(window);
    const QList<QWidget*> forward = walk(window, true);
    if (forward.isEmpty() || forward.last() != start) {
        return QStringLiteral("Tab from %1 stopped after: %2").arg(describe(start), describe(forward));
    }
    for (QWidget* control : controls) {
        if (!forward.contains(control)) {
            return QStringLiteral("Tab did not reach %1, only: %2").arg(describe(control), describe(forward));
        }
    }
    const QList<QWidget*> backward = walk(window, false);
    if (backward.isEmpty() || backward.last() != start) {
        return QStringLiteral("Shift+Tab from %1 stopped after: %2").arg(describe(start), describe(backward));
    }
    QList<QWidget*> reversed = forward.first(forward.size() - 1);
    std::reverse(reversed.begin(), reversed.end());
    if (backward.first(backward.size() - 1) != reversed) {
        return QStringLiteral("Shift+Tab went %1; Tab went %2").arg(describe(backward), describe(forward));
    }
    return std::nullopt;
}

QString FocusWalk::describe(const QWidget* widget)
{
    if (widget == nullptr) {
        return QStringLiteral("nothing");
    }
    QString name = widget->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); name.isEmpty() && button != nullptr) {
        name = button->text();
    }
    if (name.isEmpty()) {
        name = widget->objectName();
    }
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

QString FocusWalk::describe(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* widget : widgets) {
        names.append(describe(widget));
    }
    return names.join(QStringLiteral(", "));
}
