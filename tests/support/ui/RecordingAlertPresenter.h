#pragma once

#include "ui/kit/AlertPresenter.h"

#include <QList>
#include <QPointer>

#include <deque>

// Stands in for the dialogs in widget tests: every alert, modal run and sheet is recorded and answered at once from
// the scripted answers, first in, first out; without a scripted answer an alert answers its last (cancelling)
// button and a modal run QDialog::Rejected. Sheets stay open until the test finishes them; a finished sheet, and one
// still open when the presenter goes, is let go of as the program's presenter lets go of it.
class RecordingAlertPresenter final : public AlertPresenter {
public:
    struct ShownAlert {
        Alert alert;
        QPointer<QWidget> parent;
    };

    struct OpenSheet {
        QPointer<QDialog> sheet;
        std::function<void(int result)> completion;
    };

    RecordingAlertPresenter() = default;
    ~RecordingAlertPresenter() override;

    void answerNextAlert(Response response) { m_alertAnswers.push_back(response); }
    void answerNextModal(int result) { m_modalAnswers.push_back(result); }

    // Ends the oldest open sheet with the result, as its own controller would; false when none is open.
    bool finishSheet(int result);

    const QList<ShownAlert>& alerts() const { return m_alerts; }
    const QList<QPointer<QDialog>>& modalRuns() const { return m_modalRuns; }
    qsizetype openSheetCount() const { return static_cast<qsizetype>(m_sheets.size()); }

    Response runAlert(const Alert& alert, QWidget* parent) override;
    int runModal(QDialog& dialog) override;
    void beginSheet(ModalSession::Owned<QDialog> sheet, std::function<void(int result)> completion) override;

private:
    std::deque<Response> m_alertAnswers;
    std::deque<int> m_modalAnswers;
    QList<ShownAlert> m_alerts;
    QList<QPointer<QDialog>> m_modalRuns;
    std::deque<OpenSheet> m_sheets;
};
