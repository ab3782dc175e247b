#pragma once

#include "ui/kit/AlertPresenter.h"

// The presenter of the running application: alerts are message boxes (with a check box for suppression), modal runs
// are QDialog::exec() and sheets are window-modal dialogs opened with QDialog::open(). Each is a modal session
// (ModalSession): asked for from inside the popover, it closes the popover first; an alert belongs to the asker's
// top-level window, not to the asker.
class DialogAlertPresenter final : public AlertPresenter {
public:
    DialogAlertPresenter() = default;

    Response runAlert(const Alert& alert, QWidget* parent) override;
    int runModal(QDialog& dialog) override;
    void beginSheet(ModalSession::Owned<QDialog> sheet, std::function<void(int result)> completion) override;
};
