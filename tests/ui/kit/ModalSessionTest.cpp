#include "ui/kit/ModalSession.h"
#include "ui/kit/AccessibleWindow.h"
#include "ui/kit/DialogAlertPresenter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

void runDeferredDeletesOfModalTest()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks the message box's button once it shows, after looking at the application as the user then sees it.
void answerWhenShown(const QString& button, std::function<void(QMessageBox&)> whileShown)
{
    QTimer::singleShot(0, [button, whileShown = std::move(whileShown)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is showing";
            return;
        }
        whileShown(*box);
        for (QAbstractButton* each : box->buttons()) {
            if (each->text() == button) {
                each->click();
            }
        }
    });
}

const AlertPresenter::Alert hideOrCancel{
    QStringLiteral("Hide \"Desk\"?"), {}, {QStringLiteral("Hide"), QStringLiteral("Cancel")}};

// Asked from inside a popup, a question closes the popup before it shows and stands alone; asked from a window, it
// belongs to that window, which stays. Whatever is let go of while it is open goes only once it is answered.
TEST(ModalSessionTest, AQuestionNeverDestroysWhatAskedIt)
{
    for (const bool fromPopup : {true, false}) {
        SCOPED_TRACE(fromPopup ? "from a popup" : "from a window");
        QWidget window(nullptr, fromPopup ? Qt::Popup : Qt::Window);
        auto* asker = new QPushButton(QStringLiteral("Hide…"), &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QPointer<QObject> letGo = new QObject;

        answerWhenShown(QStringLiteral("Hide"), [&](QMessageBox& box) {
            EXPECT_EQ(window.isVisible(), !fromPopup);
            EXPECT_EQ(box.parentWidget(), fromPopup ? nullptr : &window);
            EXPECT_TRUE(ModalSession::isRunning());
            ModalSession::deleteLater(letGo);
            runDeferredDeletesOfModalTest();
            EXPECT_FALSE(letGo.isNull());
        });
        DialogAlertPresenter presenter;
        EXPECT_EQ(presenter.runAlert(hideOrCancel, asker).button, 0);
        EXPECT_FALSE(ModalSession::isRunning());
        EXPECT_FALSE(letGo.isNull()) << "still there for the asker to go on with";
        runDeferredDeletesOfModalTest();
        EXPECT_TRUE(letGo.isNull());
    }
}

TEST(ModalSessionTest, DeletionsWaitForTheOutermostSession)
{
    QPointer<QObject> letGo = new QObject;
    {
        const ModalSession outer(nullptr);
        {
            const ModalSession inner(nullptr);
            ModalSession::deleteLater(letGo);
        }
        runDeferredDeletesOfModalTest();
        EXPECT_FALSE(letGo.isNull());
    }
    runDeferredDeletesOfModalTest();
    EXPECT_TRUE(letGo.isNull());

    // Without a session, as QObject::deleteLater().
    letGo = new QObject;
    ModalSession::deleteLater(letGo);
    runDeferredDeletesOfModalTest();
    EXPECT_TRUE(letGo.isNull());
}

// A window let go of waits for the keys the accessibility bridge may still hold for it, after the sessions as well.
TEST(ModalSessionTest, DeletionsWaitForTheKeysToBeAnswered)
{
    std::vector<std::function<void()>> unanswered;
    ModalSession::setKeyAnswers(
        [&unanswered](QObject&, std::function<void()> then) { unanswered.push_back(std::move(then)); });
    QPointer<QObject> letGo = new QObject;
    QPointer<QObject> letGoInASession = new QObject;
    ModalSession::deleteLater(letGo);
    {
        const ModalSession session(nullptr);
        ModalSession::deleteLater(letGoInASession);
        EXPECT_EQ(unanswered.size(), 1U);
    }
    ASSERT_EQ(unanswered.size(), 2U);
    runDeferredDeletesOfModalTest();
    EXPECT_FALSE(letGo.isNull());
    EXPECT_FALSE(letGoInASession.isNull());

    for (const auto& answer : unanswered) {
        answer();
    }
    runDeferredDeletesOfModalTest();
    EXPECT_TRUE(letGo.isNull());
    EXPECT_TRUE(letGoInASession.isNull());
    ModalSession::setKeyAnswers({});
}

// The message box of an alert is not destroyed as the alert returns: the key that answered it may still be held for
// it, so it goes, hidden, once that key is answered.
TEST(ModalSessionTest, AnAlertsBoxGoesOnceTheKeysThatAnsweredItAreAnswered)
{
    std::vector<std::function<void()>> unanswered;
    ModalSession::setKeyAnswers(
        [&unanswered](QObject&, std::function<void()> then) { unanswered.push_back(std::move(then)); });
    QPointer<QMessageBox> shown;
    answerWhenShown(QStringLiteral("Cancel"), [&shown](QMessageBox& box) { shown = &box; });
    DialogAlertPresenter presenter;
    EXPECT_EQ(presenter.runAlert(hideOrCancel, nullptr).button, 1);
    ASSERT_FALSE(shown.isNull()) << "destroyed as the alert returned";
    EXPECT_FALSE(shown->isVisible());
    runDeferredDeletesOfModalTest();
    EXPECT_FALSE(shown.isNull());

    ASSERT_EQ(unanswered.size(), 1U);
    unanswered.front()();
    runDeferredDeletesOfModalTest();
    EXPECT_TRUE(shown.isNull());
    ModalSession::setKeyAnswers({});
}

// A question open at launch holds up what would do nothing meanwhile; with none open it runs at once, and never
// once its context is gone.
TEST(ModalSessionTest, WorkAfterModalWindowsWaitsForTheQuestionsAnswer)
{
    QObject context;
    int ran = 0;
    ModalSession::afterModalWindows(&context, [&ran] { ++ran; });
    EXPECT_EQ(ran, 1);

    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Lumidock"), QStringLiteral("Add?"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->open();
    ASSERT_EQ(QApplication::activeModalWidget(), question);
    ModalSession::afterModalWindows(&context, [&ran] { ++ran; });
    auto gone = std::make_unique<QObject>();
    ModalSession::afterModalWindows(gone.get(), [&ran] { ran += 100; });
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);

    question->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2);
}

TEST(AccessibleWindowTest, DeclaredWindowsAreApplicationWindowsToAssistiveTools)
{
    QWidget declared;
    declared.setWindowTitle(QStringLiteral("Lumidock"));
    AccessibleWindow::declare(declared);
    QWidget plain;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&declared);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Lumidock"));
    EXPECT_NE(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::Window);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
