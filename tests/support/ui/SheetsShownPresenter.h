#pragma once

#include "tests/support/ui/RecordingAlertPresenter.h"
#include "ui/kit/DialogAlertPresenter.h"

// Shows the sheets as the program does, window-modal over their window, so that a test presses their buttons; alerts
// and modal runs are recorded and answered at once, as RecordingAlertPresenter answers them.
class SheetsShownPresenter final : public AlertPresenter {
public:
    Response runAlert(const Alert& alert, QWidget* parent) override { return recorded.runAlert(alert, parent); }
    int runModal(QDialog& dialog) override { return recorded.runModal(dialog); }
    void beginSheet(ModalSession::Owned<QDialog> sheet, std::function<void(int result)> completion) override
    {
        shown.beginSheet(std::move(sheet), std::move(completion));
    }

    RecordingAlertPresenter recorded;
    DialogAlertPresenter shown;
};
