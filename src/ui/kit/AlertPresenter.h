#pragma once

#include "ui/kit/ModalSession.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Every alert, application-modal run and sheet of the interface goes through a presenter handed to the control that
// needs it, so that tests answer them without a modal loop. DialogAlertPresenter shows real dialogs; the tests'
// RecordingAlertPresenter records what was asked and answers as scripted.
class AlertPresenter {
public:
    enum class Style { Warning, Informational, Critical };

    struct Alert {
        QString messageText;
        QString informativeText;
        // In order; the first is the default button. None means a single "OK".
        QStringList buttonTitles;
        Style style = Style::Warning;
        // The "do not ask again" check box under the texts.
        bool showsSuppressionButton = false;
    };

    struct Response {
        // Index into buttonTitles of the button that ended the alert (0 for the lone "OK"). Closing the alert
        // otherwise answers the last button, which is the cancelling one wherever there are several.
        int button = 0;
        // Whether the suppression check box was on when the alert ended.
        bool suppressed = false;
    };

    AlertPresenter() = default;
    virtual ~AlertPresenter();
    AlertPresenter(const AlertPresenter&) = delete;
    AlertPresenter& operator=(const AlertPresenter&) = delete;

    // Shows the alert over the parent's window (or alone without one) and returns when the user has answered. The
    // parent is the widget that asks; asked from inside the popover, the alert closes it first and stands alone.
    virtual Response runAlert(const Alert& alert, QWidget* parent) = 0;

    // Runs the dialog application-modally and returns its result code (QDialog::DialogCode or a done() value);
    // queued work of the main thread keeps running meanwhile. Make the dialog with the asker's top-level window as
    // parent, never with a row, and own it as ModalSession::Owned, never on the stack; made from inside the popover,
    // it closes the popover first. It may return with the dialog still shown, when the program's loop ends.
    virtual int runModal(QDialog& dialog) = 0;

    // Shows the dialog window-modally over the window of its parent widget (create it with that parent) and returns
    // at once; the completion runs once with the dialog's result when it finishes, and may still read the dialog.
    // The presenter takes the sheet and lets it go through ModalSession once the completion has run (its parent
    // window takes it down, should the window go first), so that the key that ended it is answered before it goes.
    virtual void beginSheet(ModalSession::Owned<QDialog> sheet, std::function<void(int result)> completion) = 0;
};
