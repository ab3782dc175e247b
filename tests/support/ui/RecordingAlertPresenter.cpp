/*
 * Keeps scripted answers and open sheets in queues: alerts and modal runs end at once with the
 * next answer, sheets when the test says so.
 */
#include "tests/support/ui/RecordingAlertPresenter.h"

#include <QDialog>

bool RecordingAlertPresenter::finishSheet(int result)
{
    if (m_sheets.empty()) {
        return false;
    }
    // Taken off the queue before the completion runs, which may itself begin or finish a sheet.
    OpenSheet sheet = std::move(m_sheets.front());
    m_sheets.pop_front();
    if (sheet.sheet) {
        sheet.sheet->setResult(result);
    }
    // Runs even when the sheet is already gone, and before the sheet is let go of, so it can still
    // read it.
    if (sheet.completion) {
        sheet.completion(result);
    }
    ModalSession::deleteLater(sheet.sheet);
    return true;
}

RecordingAlertPresenter::~RecordingAlertPresenter()
{
    for (const OpenSheet& sheet : m_sheets) {
        ModalSession::deleteLater(sheet.sheet);
    }
}

AlertPresenter::Response RecordingAlertPresenter::runAlert(const Alert& alert, QWidget* parent)
{
    m_alerts.append({alert, parent});
    if (m_alertAnswers.empty()) {
        // The index of the last button: three titles give 2, and no titles give 0 rather than -1.
        return {static_cast<int>(std::max<qsizetype>(0, alert.buttonTitles.size() - 1)), false};
    }
    const Response response = m_alertAnswers.front();
    m_alertAnswers.pop_front();
    return response;
}

int RecordingAlertPresenter::runModal(QDialog& dialog)
{
    m_modalRuns.append(&dialog);
    int result = QDialog::Rejected;
    if (!m_modalAnswers.empty()) {
        result = m_modalAnswers.front();
        m_modalAnswers.pop_front();
    }
    dialog.setResult(result);
    return result;
}

void RecordingAlertPresenter::beginSheet(ModalSession::Owned<QDialog> sheet, std::function<void(int result)> completion)
{
    // Held weakly: a sheet's parent window may take it down first.
    m_sheets.push_back({sheet.release(), std::move(completion)});
}
