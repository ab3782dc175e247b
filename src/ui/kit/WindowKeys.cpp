#include "ui/kit/WindowKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <utility>

namespace {

// Escape reaches the window only when the control with the focus left it (an open pop-up, a cell being edited or a
// field that undoes with it take it first), as the desktop's dialogs do; a shortcut would take it from them all.
// The action tells whether it took the key.
class EscapeKey final : public QObject {
public:
    EscapeKey(QWidget& window, std::function<bool()> action)
        : QObject(&window), m_window(window), m_action(std::move(action))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_action()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    const std::function<bool()> m_action;
};

void onCloseKey(QWidget& window, const std::function<void()>& action)
{
    auto* close = new QShortcut(QKeySequence::Close, &window);
    QObject::connect(close, &QShortcut::activated, &window, action);
}

} // namespace

void WindowKeys::closeOnStandardKeys(QWidget& window)
{
    leaveOnStandardKeys(window, [&window] { window.close(); });
}

void WindowKeys::closeOnStandardKeys(QWidget& window, std::function<bool()> escapeCloses)
{
    onCloseKey(window, [&window] { window.close(); });
    new EscapeKey(window, [&window, escapeCloses = std::move(escapeCloses)] {
        if (!escapeCloses()) {
            return false;
        }
        window.close();
        return true;
    });
}

void WindowKeys::leaveOnStandardKeys(QWidget& window, std::function<void()> leave)
{
    onCloseKey(window, leave);
    new EscapeKey(window, [leave = std::move(leave)] {
        leave();
        return true;
    });
}

QWidget* WindowKeys::firstTabStop(const QWidget& area)
{
    QWidget* const window = area.window();
    for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
        // A widget that hands its focus on is met again as the widget it hands it to.
        if (area.isAncestorOf(widget) && widget->focusProxy() == nullptr &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
            widget->isVisibleTo(window)) {
            return widget;
        }
    }
    return nullptr;
}
