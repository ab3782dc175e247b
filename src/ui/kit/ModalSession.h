#pragma once

#include <QPointer>

#include <functional>
#include <memory>

class QObject;
class QWidget;

// The one rule of the interface's modal windows: a question never destroys what asked it.
//
// A modal window runs an event loop of its own inside the action that asked the question, and the action goes on
// with its row, list or window once the user has answered. Meanwhile the window system, the lights and the user go
// on as well: the popover closes when another window shows, a light's row leaves the list, the main window closes.
// So, while a session runs:
// - What the interface lets go of meanwhile (a closed popover, a row that left its list, a closed main window) is
//   deleted only once no session runs any more: deleteLater() here, in place of QObject's.
// - A modal window asked for from inside a popup (the status item's popover) closes the popup first: a popup cannot
//   stay open under a modal window, and closing it before the question, at the asker's request, leaves nothing to
//   happen under the question. The modal window then stands alone, over no window.
// - Otherwise the modal window belongs to the asker's top-level window, never to the asker itself.
// What deleteLater() lets go of also waits, when the program says so, until the keys an accessibility bridge may still
// hold for it have been handed back: the bridge never frees a key whose window has gone. So a modal window made for one
// question (an alert, a light's settings window) is owned as Owned, never on the asker's stack: the key that answered
// it (or the Ctrl+Q that closed it on the way out) may still be held for it when the question returns.
//
// The alert presenter begins a session for every alert, modal run and sheet. In the interface and the program the
// source check (scripts/check-window-deletes.py) refuses, unless the line says why it deletes no window, every
// deletion it sees besides these: a delete expression, deleteLater (called, named for a connect, or called by name
// through QMetaObject::invokeMethod), qDeleteAll and Qt::WA_DeleteOnClose. An owning pointer that deletes what it
// holds, or a parent that deletes its children, it does not see. Main thread only.
class ModalSession final {
public:
    // Begins a session for a modal window asked for from the widget (none: from no window in particular).
    explicit ModalSession(QWidget* asker);
    ~ModalSession();
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;

    // The window the modal window is to belong to: the asker's top-level window; none for an asker in a popup, a
    // window that is gone or no asker.
    QWidget* parentWindow() const;

    // Calls `then` once the keys received until now have been answered, unless the context has gone first.
    using KeyAnswers = std::function<void(QObject& context, std::function<void()> then)>;

    static bool isRunning();
    // The object's QObject::deleteLater() once no session runs and its keys are answered; at once when neither waits.
    static void deleteLater(QObject* object);
    // A unique_ptr's deleter that lets go through deleteLater().
    struct LaterDelete {
        void operator()(QObject* object) const { ModalSession::deleteLater(object); }
    };
    template <typename Window> using Owned = std::unique_ptr<Window, LaterDelete>;

    // Set once by the program; none: nothing waits for keys.
    static void setKeyAnswers(KeyAnswers keyAnswers);
    // Runs the work once the application shows no modal window, at once when it shows none; never when the context
    // is gone by then. A question shown at launch holds up what would do nothing while it is open (a click on the
    // user's behalf).
    static void afterModalWindows(QObject* context, std::function<void()> work);

private:
    QPointer<QWidget> m_parentWindow;
};
