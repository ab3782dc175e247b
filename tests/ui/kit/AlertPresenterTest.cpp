/*
 * Checks two alert presenters, one that shows real Qt dialogs and one that answers from a script.
 * Alerts and modal dialogs block their caller, so the user's part is queued on a zero timer before
 * the call and runs inside the dialog's event loop. Sheets return at once instead, and their tests
 * end them directly and gather the result in a completion. A sheet's deletion may be deferred, so
 * the tests watch it through a QPointer and deliver the deferred deletions themselves before they
 * look.
 */
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "ui/kit/DialogAlertPresenter.h"
#include "ui/kit/ModalSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// What the user does in the message box once it shows.
struct UserAnswer {
    // The button clicked by its title, or none for Escape.
    QString click;
    // The state the check box is set to; it has no effect on an alert without one.
    bool check = false;
};

// What the message box held while it was up, copied out so that it can be checked after the box
// has closed.
struct Seen {
    QString text;
    QString informative;
    QStringList buttons;
    bool hasCheckBox = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs the alert through the real presenter, answering it from inside its modal loop.
AlertPresenter::Response answerAlert(const AlertPresenter::Alert& alert, const UserAnswer& answer, Seen& seen)
{
    // Queued before runAlert, which blocks until the box closes; the captured references therefore
    // stay valid while the answer is given.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is showing";
            return;
        }
        seen = {box->text(), box->informativeText(), {}, box->checkBox() != nullptr, box->icon()};
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons.append(button->text());
        }
        // Set before the click, since the click ends the alert and the response has to carry the
        // final state.
        if (box->checkBox() != nullptr) {
            box->checkBox()->setChecked(answer.check);
        }
        if (answer.click.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // Titles are compared exactly. One that matches no button clicks nothing and leaves the
        // box open, so a case has to name a button that is there.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == answer.click) {
                button->click();
            }
        }
    });
    DialogAlertPresenter presenter;
    return presenter.runAlert(alert, nullptr);
}

struct AlertCase {
    QStringList buttons;
    bool suppression;
    UserAnswer answer;
    // The expected index into the titles as the alert lists them, not as the box lays them out:
    // "Keep" in Reset, Keep, Cancel is 1.
    int button;
    bool suppressed;
};

class DialogAlertPresenterTest : public ::testing::TestWithParam<AlertCase> {};

TEST_P(DialogAlertPresenterTest, AnswersTheClickedButtonAndTheCheckBox)
{
    const AlertCase& each = GetParam();
    AlertPresenter::Alert alert{QStringLiteral("Delete the Favorite Color?"),
                                QStringLiteral("Are you sure you want to delete the favorite color?"), each.buttons,
                                AlertPresenter::Style::Critical, each.suppression};
    Seen seen;
    const AlertPresenter::Response response = answerAlert(alert, each.answer, seen);
    EXPECT_EQ(response.button, each.button);
    EXPECT_EQ(response.suppressed, each.suppressed);
    EXPECT_EQ(seen.text, alert.messageText);
    EXPECT_EQ(seen.informative, alert.informativeText);
    EXPECT_EQ(seen.hasCheckBox, each.suppression);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    QStringList expectedButtons = each.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : each.buttons;
    // Both lists are sorted because the order in which the box returns its buttons is not what is
    // being checked.
    seen.buttons.sort();
    expectedButtons.sort();
    EXPECT_EQ(seen.buttons, expectedButtons);
}

// The order matters: Delete is answer 0, and Cancel, being last, is answer 1 and the one given for
// Escape.
const QStringList deleteOrCancel{QStringLiteral("Delete"), QStringLiteral("Cancel")};

// The check box is reported whichever button ends the alert: Cancel with the box ticked expects
// button 1 and suppressed true.
INSTANTIATE_TEST_SUITE_P(Cases, DialogAlertPresenterTest,
                         ::testing::Values(AlertCase{deleteOrCancel, true, {QStringLiteral("Delete"), true}, 0, true},
                                           AlertCase{deleteOrCancel, true, {QStringLiteral("Cancel"), true}, 1, true},
                                           AlertCase{deleteOrCancel, true, {QStringLiteral("Delete"), false}, 0, false},
                                           // Escape cancels: the last button.
                                           AlertCase{deleteOrCancel, false, {QString(), false}, 1, false},
                                           AlertCase{{QStringLiteral("Reset"), QStringLiteral("Keep"),
                                                      QStringLiteral("Cancel")},
                                                     false,
                                                     {QStringLiteral("Keep"), false},
                                                     1,
                                                     false},
                                           // Without titles there is one "OK", which also answers Escape.
                                           AlertCase{{}, false, {QStringLiteral("OK"), false}, 0, false},
                                           AlertCase{{}, false, {QString(), false}, 0, false}));

TEST(DialogAlertPresenterModalTest, RunsADialogApplicationModallyAndReturnsItsResult)
{
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        // 7 is neither Rejected (0) nor Accepted (1), so getting it back shows that the dialog's
        // own result is passed on.
        dialog.done(7);
    });
    DialogAlertPresenter presenter;
    EXPECT_EQ(presenter.runModal(dialog), 7);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
}

TEST(DialogAlertPresenterModalTest, ASheetIsWindowModalCompletesOnceAndGoesAfterItsCompletion)
{
    QWidget window;
    window.show();
    QPointer<QDialog> sheet = new QDialog(&window);
    QList<int> results;
    DialogAlertPresenter presenter;
    presenter.beginSheet(ModalSession::Owned<QDialog>(sheet.data()), [&results, &sheet](int result) {
        EXPECT_FALSE(sheet.isNull()) << "the completion may still read the sheet";
        results.append(result);
    });
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(results.isEmpty());

    sheet->accept();
    // The sheet has already ended with accept, so this second ending must not reach the
    // completion; the list would otherwise hold two results.
    sheet->reject();
    EXPECT_EQ(results, QList<int>{QDialog::Accepted});
    // No event loop runs here, so deferred deletions are delivered by hand; the null receiver
    // stands for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull()) << "the presenter lets the sheet go once it has ended";
}

TEST(DialogAlertPresenterModalTest, ASheetWhoseWindowGoesFirstGoesWithIt)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    QPointer<QDialog> sheet = new QDialog(window.get());
    int completions = 0;
    DialogAlertPresenter presenter;
    presenter.beginSheet(ModalSession::Owned<QDialog>(sheet.data()), [&completions](int) { ++completions; });

    // Destroying the window deletes the sheet as its child. That counts as no answer, so the
    // completion must stay uncalled.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(completions, 0);
}

TEST(RecordingAlertPresenterTest, AnswersAsScriptedAndCancelsOtherwise)
{
    RecordingAlertPresenter presenter;
    const AlertPresenter::Alert alert{QStringLiteral("Delete Scene?"), {}, deleteOrCancel, {}, true};
    // One scripted answer serves one alert: the first run returns 0, and the second falls back to
    // the last button, index 1, with nothing suppressed.
    presenter.answerNextAlert({0, true});
    EXPECT_EQ(presenter.runAlert(alert, nullptr).button, 0);
    const AlertPresenter::Response unscripted = presenter.runAlert(alert, nullptr);
    EXPECT_EQ(unscripted.button, 1);
    EXPECT_FALSE(unscripted.suppressed);
    // Alerts are recorded whether scripted or not. The size is asserted because the next line
    // indexes the second one.
    ASSERT_EQ(presenter.alerts().size(), 2);
    EXPECT_EQ(presenter.alerts()[1].alert.messageText, alert.messageText);

    // The sheet has no parent, so no window can delete it and its end below comes from the
    // presenter.
    QPointer<QDialog> sheet = new QDialog;
    int completed = -1;
    presenter.beginSheet(ModalSession::Owned<QDialog>(sheet.data()), [&completed](int result) { completed = result; });
    EXPECT_EQ(presenter.openSheetCount(), 1);
    EXPECT_TRUE(presenter.finishSheet(QDialog::Accepted));
    EXPECT_EQ(completed, QDialog::Accepted);
    // The sheet was finished above, so none is left to end and the call reports false.
    EXPECT_FALSE(presenter.finishSheet(QDialog::Accepted));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull()) << "a finished sheet is let go of as the program's presenter lets go of it";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
