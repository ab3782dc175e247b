#pragma once

#include "ui/kit/AlertPresenter.h"

// The presenter of the running application: alerts are message boxes (with a check box for suppression), modal runs
// are QDialog::exec() and sheets are window-modal dialogs opened with QDialog::open().
class DialogAlertPresenter final : public AlertPresenter {
public:
    DialogAlertPresenter() = default;

    Response runAlert(const Alert& alert, QWidget* parent) override;
    int runModal(QDialog& dialog) override;
    void beginSheet(QDialog& sheet, std::function<void(int result)> completion) override;
};
