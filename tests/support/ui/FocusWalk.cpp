/*
 * Drives a window with real key presses and compares where the focus went with what the widgets
 * promise. The walk gathers the stops, the round trip and visibility checks build on it, and the
 * descriptions turn widgets into the text of the failure messages. Walks start at the window's
 * current focus widget, so a test has to give something the focus first. A check answers nullopt
 * when it finds nothing wrong.
 */
#include "tests/support/ui/FocusWalk.h"

#include "tests/support/ui/ReadingOrder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <limits>

QList<QWidget*> FocusWalk::walk(QWidget& window, bool forward, int limit)
{
    QList<QWidget*> visited;
    // Without a focus widget the loop does not run and the list stays empty.
    QWidget* const start = window.focusWidget();
    QWidget* at = start;
    for (int press = 0; at != nullptr && press < limit; ++press) {
        if (forward) {
            QTest::keyClick(at, Qt::Key_Tab);
        } else {
            QTest::keyClick(at, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        QWidget* const now = window.focusWidget();
        // Tested before appending, so a press that leads nowhere adds no entry. A window whose
        // only stop is the start therefore gives an empty list.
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
    // The focus chain is a ring through the window itself, so coming back to the window ends the
    // loop.
    for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        // The whole TabFocus mask is compared: StrongFocus contains it and passes, ClickFocus does
        // not.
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
        // Wider than tabStops: click-only widgets and those with a focus proxy stay in, so that
        // roundTripFault can report them as unreached.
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
    // Only a full round ends with the start; a walk cut short by a stuck focus or the limit ends
    // elsewhere.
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
    // The start closes both lists and is left out of the comparison. From A, Tab gives B, C, A,
    // which becomes C, B when cut and reversed; Shift+Tab gives C, B, A, which is cut to C, B and
    // matches.
    QList<QWidget*> reversed = forward.first(forward.size() - 1);
    std::reverse(reversed.begin(), reversed.end());
    if (backward.first(backward.size() - 1) != reversed) {
        return QStringLiteral("Shift+Tab went %1; Tab went %2").arg(describe(backward), describe(forward));
    }
    return std::nullopt;
}

std::optional<QString> FocusWalk::unseenStopsFault(QWidget& window)
{
    QWidget* const start = window.focusWidget();
    if (start == nullptr) {
        return QStringLiteral("nothing in the window has the focus");
    }
    QStringList faults;
    for (QWidget* stop : walk(window, true)) {
        // As the Tab key left it: the focus came by the keyboard, which is when a style draws its mark, and the stop
        // scrolled into view.
        stop->setFocus(Qt::TabFocusReason);
        // Goes up through every ancestor, as scroll areas may be nested and each has to scroll for
        // the stop to be in the picture.
        for (QWidget* above = stop->parentWidget(); above != nullptr; above = above->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(above)) {
                area->ensureWidgetVisible(stop);
            }
        }
        // Style options take their keyboard focus state from this attribute of the window, and
        // many styles draw no focus mark without it.
        window.setAttribute(Qt::WA_KeyboardFocusChange);
        // Asked while the stop still has the focus, because the name may come from the child that
        // holds it.
        if (heardName(*stop).isEmpty()) {
            faults.append(QStringLiteral("%1 has no name").arg(describe(stop)));
        }
        // The whole window is grabbed, not the stop alone, so a mark that a parent draws around
        // the stop counts too.
        const QImage focused = window.grab().toImage();
        // Clearing gives the focus to no other widget, so no new mark elsewhere can make the
        // pictures differ.
        stop->clearFocus();
        if (window.grab().toImage() == focused) {
            faults.append(QStringLiteral("%1 shows no focus").arg(describe(stop)));
        }
    }
    // The last stop was left without focus, so the window gets back the one it came with.
    start->setFocus(Qt::TabFocusReason);
    if (faults.isEmpty()) {
        return std::nullopt;
    }
    return faults.join(QStringLiteral("; "));
}

QString FocusWalk::heardName(QWidget& widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    if (accessible == nullptr) {
        return {};
    }
    // The focus child may be the widget's own interface, which is no separate item. An item
    // without a name falls through to the widget's name.
    if (QAccessibleInterface* current = accessible->focusChild(); current != nullptr && current != accessible) {
        if (const QString name = current->text(QAccessible::Name); !name.isEmpty()) {
            return name;
        }
    }
    return accessible->text(QAccessible::Name);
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

std::optional<QString> FocusWalk::readingOrderFault(const QList<QWidget*>& stops)
{
    // Stops may have different parents, so their places are compared in screen coordinates.
    const auto placeOf = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    QStringList faults;
    int rightmost = std::numeric_limits<int>::min();
    for (qsizetype index = 1; index < stops.size(); ++index) {
        const QRect before = placeOf(stops.at(index - 1));
        // Holds the right edge of the widest stop so far, not just of the one before. After stops
        // reaching x 199 and then 99, a higher stop at x 120 starts no new column, since 120 is
        // less than 199 minus the slack of 4.
        rightmost = std::max(rightmost, before.right());
        // A control's own parts (a picker's buttons) follow it, wherever they sit in it.
        const bool part = stops.at(index - 1)->isAncestorOf(stops.at(index));
        if (!part && !ReadingOrder::follows(before, placeOf(stops.at(index)), rightmost)) {
            faults.append(QStringLiteral("%1 after %2").arg(describe(stops.at(index)), describe(stops.at(index - 1))));
        }
    }
    if (faults.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("out of reading order: %1; Tab goes: %2")
        .arg(faults.join(QStringLiteral("; ")), describe(stops));
}
