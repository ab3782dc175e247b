/*
 * Tests the offer to add the program to the desktop's applications, from the texts of the question
 * to the entry and icon that a confirmed answer writes. Some tests pass the offer a recording
 * presenter, which keeps the answer callback for the test to call; others open real message boxes,
 * find them among the top-level widgets and press their buttons. A flag in the defaults store
 * remembers a declined offer and decides whether a later run asks again. The offer has to stay
 * alive until its question is answered, so the tests hold on to it.
 */
#include "app/MoveToApplicationsOffer.h"

#include "tests/desktop/ApplicationsFolders.h"
#include "tests/desktop/ValidDesktopEntry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/ui/HeldKeyAnswers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Records what would be shown; the test answers the offer when it likes.
class RecordingPresenter final : public MoveToApplicationsOffer::Presenter {
public:
    // Kept apart from the presenter because the offer takes ownership of that one. The presenter
    // holds a reference, so the record has to outlive the offer.
    struct Record {
        std::vector<MoveToApplicationsOffer::Texts> offers;
        std::function<void(MoveToApplicationsOffer::Answer)> answer;
        QStringList errors;
    };
    explicit RecordingPresenter(Record& record) : m_record(record) {}

    void offer(const MoveToApplicationsOffer::Texts& texts,
               std::function<void(MoveToApplicationsOffer::Answer)> answered) override
    {
        m_record.offers.push_back(texts);
        // Stored and not called, so that run() returns with the question still open. A later offer
        // replaces the callback.
        m_record.answer = std::move(answered);
    }
    void presentError(const QString& message) override { m_record.errors.append(message); }

private:
    Record& m_record;
};

// The open message boxes, newest last.
std::vector<QMessageBox*> openBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // An answered box is hidden first and deleted later, so existing is not enough to count as
        // open.
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

// The text has to match in full, with any mnemonic ampersand; the result is null when no button
// has it.
QAbstractButton* buttonWithText(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class MoveToApplicationsOfferTest : public ApplicationsFolders {
protected:
    // Built anew on each call from the same values the offer gets, so a test can ask for the paths
    // without reaching into the offer.
    ApplicationEntry entry() const
    {
        return ApplicationEntry(QString::fromLatin1(kIdentifier), MoveToApplicationsOffer::shippedEntry(),
                                QStringLiteral("/opt/build/lumidock"), MoveToApplicationsOffer::shippedIcon());
    }
    // Leaves the record and the declined flag as they are, so that after runAfresh() it can play
    // the program's next start.
    std::unique_ptr<MoveToApplicationsOffer> recordedOffer()
    {
        return std::make_unique<MoveToApplicationsOffer>(entry(), std::make_unique<RecordingPresenter>(m_record),
                                                         m_defaults.preferences());
    }

    enum class Shown { recorded, inMessageBox };

    // An offer made as on a first start (none declined yet), through the recording presenter or through the
    // program's message box; it stays to be answered.
    std::unique_ptr<MoveToApplicationsOffer> runAfresh(Shown shown = Shown::recorded)
    {
        // This also drops the callback of an earlier offer, which may be gone by now.
        m_record = {};
        m_defaults.preferences().setValue(DefaultsKey::desktopEntryOfferDeclined, QVariant());
        auto offer = shown == Shown::recorded
                         ? recordedOffer()
                         : std::make_unique<MoveToApplicationsOffer>(
                               entry(), MoveToApplicationsOffer::messageBoxPresenter(), m_defaults.preferences());
        offer->run(QStringLiteral("Lumidock"));
        // The caller has to keep the result: an offer that ends takes its open box along.
        return offer;
    }

    RecordingPresenter::Record m_record;
    TestDefaultsStore m_defaults;
};

TEST_F(MoveToApplicationsOfferTest, ShippedEntryIsTheInstalledFile)
{
    QFile installed(qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR") +
                    QStringLiteral("/resources/desktop/com.trandel.AccessoryLumidock.desktop"));
    // Opened without text mode, so line ends are not converted and the shipped text has to match
    // to the last newline.
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(MoveToApplicationsOffer::shippedEntry(), QString::fromUtf8(installed.readAll()));
    QFile icon(qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR") +
               QStringLiteral("/resources/desktop/com.trandel.AccessoryLumidock.svg"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_EQ(MoveToApplicationsOffer::shippedIcon(), QString::fromUtf8(icon.readAll()));
}

// The offer says what happens here: the program is added to the desktop's applications, nothing is moved. The folder
// follows on a line of its own, from "~" when it is in the home folder.
TEST_F(MoveToApplicationsOfferTest, TextsNameTheApplicationAndTheDataFolder)
{
    const QString home = QDir::homePath();
    // The last row is a folder beside the home folder whose path merely begins with the same
    // letters: for a home of /home/a it is /home/aother, which must not become "~other". The
    // second row has no display name and falls back to "The App".
    const struct {
        QString displayName;
        QString shownName;
        QString folder;
        QString location;
    } cases[] = {
        {QStringLiteral("Lumidock"), QStringLiteral("Lumidock"), home + QStringLiteral("/.local/share"),
         QStringLiteral("~/.local/share")},
        {QString(), QStringLiteral("The App"), QStringLiteral("/srv/data"), QStringLiteral("/srv/data")},
        {QStringLiteral("Lumidock"), QStringLiteral("Lumidock"), home + QStringLiteral("other"),
         home + QStringLiteral("other")},
    };
    for (const auto& c : cases) {
        const MoveToApplicationsOffer::Texts texts = MoveToApplicationsOffer::texts(c.displayName, c.folder);
        EXPECT_EQ(texts.title, QStringLiteral("Add to Applications?"));
        EXPECT_EQ(texts.message, c.shownName + QStringLiteral(" is not among your desktop's applications yet. Add "
                                                              "it, so that your desktop's menus and launchers list "
                                                              "it? Its entry and its icon are written to:"));
        EXPECT_EQ(texts.location, c.location);
        EXPECT_EQ(texts.confirmButton, QStringLiteral("Add to Applications"));
        EXPECT_EQ(texts.cancelButton, QStringLiteral("Don't Add"));
    }
}

// However long the folder, the question shows it on one line of its own, shortened in its middle where it would
// make the box wider than the question.
TEST_F(MoveToApplicationsOfferTest, TheQuestionShowsTheFolderOnOneLine)
{
    // 218 characters: 5 for the start, 8 times 26 for the repeated folder and 5 for the end.
    const QString longFolder =
        QStringLiteral("/srv/") + QStringLiteral("a-rather-long-folder-name/").repeated(8) + QStringLiteral("share");
    for (const QString& folder : {QStringLiteral("/srv/data/share"), longFolder}) {
        SCOPED_TRACE(folder.toStdString());
        // Set before the offer is made, since the folder named in the question comes from this
        // variable.
        qputenv("XDG_DATA_HOME", folder.toUtf8());
        const std::unique_ptr<MoveToApplicationsOffer> offer = runAfresh(Shown::inMessageBox);
        const std::vector<QMessageBox*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1U);
        // Qt gives this object name to the label of the informative text. The label is needed for
        // its font and its width, which decide where the lines break.
        const auto* label = boxes[0]->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(label, nullptr);
        // The label's text laid out as the label lays it out: the folder's paragraph has one line.
        QTextDocument document;
        // A text document has a margin of 4 by default, which would narrow the lines and could
        // break one that fits in the label.
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        document.setTextWidth(label->contentsRect().width());
        // Laid out on demand.
        ASSERT_GT(document.size().height(), 0);
        // The folder is the last paragraph of the question, so it is the last block of the
        // document.
        const QTextBlock location = document.lastBlock();
        // Just the beginning is compared, since the middle may have been cut out: "/srv/a-rat" of
        // the long folder has to survive.
        EXPECT_TRUE(folder.startsWith(location.text().left(10))) << location.text().toStdString();
        ASSERT_NE(location.layout(), nullptr);
        EXPECT_EQ(location.layout()->lineCount(), 1);
        EXPECT_LE(boxes[0]->width(), QGuiApplication::primaryScreen()->availableGeometry().width());
        if (folder == longFolder) {
            // U+2026 is the single ellipsis character, which stands where the middle of the path
            // was taken out.
            EXPECT_TRUE(location.text().contains(QChar(0x2026))) << "shortened";
        }
    }
}

// "Don't Add" is the user's answer for good: the next starts do not ask again. Dismissed (Escape, the close button)
// is "not now": nothing is kept and the next start asks again.
TEST_F(MoveToApplicationsOfferTest, ADeclinedOfferIsNotMadeAgainADismissedOneIs)
{
    using Answer = MoveToApplicationsOffer::Answer;
    for (const Answer answer : {Answer::dismissed, Answer::declined}) {
        const bool declined = answer == Answer::declined;
        SCOPED_TRACE(declined ? "declined" : "dismissed");
        const std::unique_ptr<MoveToApplicationsOffer> first = runAfresh();
        ASSERT_EQ(m_record.offers.size(), 1U);
        m_record.answer(answer);
        EXPECT_EQ(m_defaults.preferences().boolValue(DefaultsKey::desktopEntryOfferDeclined), declined);

        // The next start shares the record and the defaults with the first. After a dismissal it
        // adds a second offer; after "Don't Add" the count stays at 1.
        const std::unique_ptr<MoveToApplicationsOffer> next = recordedOffer();
        next->run(QStringLiteral("Lumidock"));
        EXPECT_EQ(m_record.offers.size(), declined ? 1U : 2U);
        EXPECT_FALSE(QFile::exists(entry().path()));
    }
}

TEST_F(MoveToApplicationsOfferTest, NoOfferWhenTheDesktopHasAnEntry)
{
    // This entry is placed elsewhere than where the offer would write its own, so the check for a
    // file at entry().path() still means something.
    placeEntry(dataDir(1), QString::fromLatin1(kIdentifier));
    // The offer ends with this statement, which is enough here because no question is left to be
    // answered.
    recordedOffer()->run(QStringLiteral("Lumidock"));
    EXPECT_TRUE(m_record.offers.empty());
    EXPECT_FALSE(QFile::exists(entry().path()));
}

TEST_F(MoveToApplicationsOfferTest, OnlyAConfirmedOfferWritesTheEntry)
{
    // The declined run comes first: a confirmed one leaves an entry behind, and with an entry in
    // place no offer is made.
    for (const bool confirmed : {false, true}) {
        using Answer = MoveToApplicationsOffer::Answer;
        SCOPED_TRACE(confirmed ? "confirmed" : "declined");
        const std::unique_ptr<MoveToApplicationsOffer> offer = runAfresh();
        ASSERT_EQ(m_record.offers.size(), 1U);
        // The expected folder goes through texts() as well, so that it is shortened to "~" in the
        // same way.
        EXPECT_EQ(m_record.offers[0].location,
                  MoveToApplicationsOffer::texts(QStringLiteral("Lumidock"), ApplicationEntry::dataFolder()).location);
        // Nothing is written before the user answers.
        EXPECT_FALSE(QFile::exists(entry().path()));

        m_record.answer(confirmed ? Answer::confirmed : Answer::declined);
        EXPECT_EQ(QFile::exists(entry().path()), confirmed);
        EXPECT_EQ(QFile::exists(entry().iconPath()), confirmed);
        EXPECT_TRUE(m_record.errors.isEmpty());
    }
    // The last run was the confirmed one, so its file is still there to be validated.
    expectValidDesktopEntry(entry().path());
}

TEST_F(MoveToApplicationsOfferTest, FailedWriteIsLoggedAndPresented)
{
    // A blocked folder does not hold back the question; the failure comes when the confirmed
    // answer tries to write.
    blockApplicationsFolder();
    const std::unique_ptr<MoveToApplicationsOffer> offer = recordedOffer();
    offer->run(QStringLiteral("Lumidock"));
    ASSERT_EQ(m_record.offers.size(), 1U);

    // Started after run(), so that the single line expected below comes from the answer alone.
    LogCapture capture;
    m_record.answer(MoveToApplicationsOffer::Answer::confirmed);

    // The user is shown this text as it is, while the log line puts a prefix in front of it.
    const QString error = QStringLiteral("could not create the folder %1").arg(ApplicationEntry::folder());
    EXPECT_EQ(m_record.errors, QStringList{error});
    const std::vector<LogCapture::Line> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].category, LogCategory::General);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].message,
              QStringLiteral("moveAppToApplicationsFolder(): error while trying to move application: ") + error);
}

// The message boxes on the offscreen platform: run() returns with the offer open, and the answer comes from the
// button the user presses.
TEST_F(MoveToApplicationsOfferTest, MessageBoxesNeverWaitForTheUser)
{
    // Just the title, the message and the button labels are used below, and none of them depends
    // on the folder given here.
    const MoveToApplicationsOffer::Texts texts =
        MoveToApplicationsOffer::texts(QStringLiteral("Lumidock"), ApplicationEntry::folder());
    struct Case {
        const char* name;
        bool blocked;
        QString button;
        bool written;
    };
    // The blocked case stands last because nothing in the loop takes the block away again.
    const Case cases[] = {
        {"declined", false, texts.cancelButton, false},
        {"confirmed", false, texts.confirmButton, true},
        {"confirmed, folder blocked", true, texts.confirmButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.blocked) {
            blockApplicationsFolder();
        }
        const std::unique_ptr<MoveToApplicationsOffer> offer = runAfresh(Shown::inMessageBox);

        std::vector<QMessageBox*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0]->text(), texts.title);
        // The informative text is HTML that holds the folder too, so the message is looked for in
        // its escaped form.
        EXPECT_TRUE(boxes[0]->informativeText().contains(texts.message.toHtmlEscaped()));
        QAbstractButton* button = buttonWithText(*boxes[0], c.button);
        ASSERT_NE(button, nullptr);
        // The answer is handled before click() returns, so the files and boxes can be checked
        // without running the event loop.
        button->click();

        EXPECT_EQ(QFile::exists(entry().path()), c.written);
        boxes = openBoxes();
        // The question itself is closed in each case; the box found after a blocked write is the
        // error message.
        ASSERT_EQ(boxes.size(), c.blocked ? 1U : 0U);
        if (c.blocked) {
            EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
            EXPECT_TRUE(boxes[0]->text().startsWith(QStringLiteral("could not create the folder ")));
        }
        // An entry left here would keep the next case from getting its offer. Where none was
        // written, remove() just returns false.
        QFile::remove(entry().path());
    }
}

// Escape and the box's close button mean "not now", as in any dialog: only "Don't Add" is kept.
TEST_F(MoveToApplicationsOfferTest, EscapeAndTheCloseButtonDismissTheQuestionForThisStartOnly)
{
    const MoveToApplicationsOffer::Texts texts =
        MoveToApplicationsOffer::texts(QStringLiteral("Lumidock"), ApplicationEntry::folder());
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool declined;
    } cases[] = {
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"close button", [](QMessageBox& box) { box.close(); }, false},
        {"Don't Add", [&texts](QMessageBox& box) { buttonWithText(box, texts.cancelButton)->click(); }, true},
    };
    // Each round clears the declined flag through runAfresh(), so an answer is not judged by what
    // an earlier one left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MoveToApplicationsOffer> offer = runAfresh(Shown::inMessageBox);
        const std::vector<QMessageBox*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1U);
        c.answer(*boxes[0]);
        EXPECT_TRUE(openBoxes().empty());
        EXPECT_EQ(m_defaults.preferences().boolValue(DefaultsKey::desktopEntryOfferDeclined), c.declined);
        EXPECT_FALSE(QFile::exists(entry().path()));
    }
}

// A box goes the way the program's windows go, once the keys held for it are answered: the one that answered it may
// still be. An offer that ends takes its open box along, hidden at once and without an answer.
TEST_F(MoveToApplicationsOfferTest, ABoxGoesOnceTheKeysHeldForItAreAnswered)
{
    HeldKeyAnswers keys;
    // A QPointer turns null when its widget is deleted, which tells a hidden box from a deleted
    // one.
    QPointer<QMessageBox> answered;
    QPointer<QMessageBox> open;
    {
        const std::unique_ptr<MoveToApplicationsOffer> offer = runAfresh(Shown::inMessageBox);
        ASSERT_EQ(openBoxes().size(), 1U);
        answered = openBoxes()[0];
        QTest::keyClick(answered, Qt::Key_Escape);
        // A deletion already posted would be carried out here, so a box that is still there has
        // not been scheduled to go yet.
        HeldKeyAnswers::runDeferredDeletes();
        ASSERT_FALSE(answered.isNull()) << "deleted before the keys held for it were answered";
        EXPECT_FALSE(answered->isVisible());

        const std::unique_ptr<MoveToApplicationsOffer> again = runAfresh(Shown::inMessageBox);
        ASSERT_EQ(openBoxes().size(), 1U);
        // The answered box still exists but is hidden, so the one box listed is the second
        // question.
        open = openBoxes()[0];
    }
    // Both offers ended with the block above, the second with its question still open.
    ASSERT_FALSE(open.isNull()) << "deleted before the keys held for it were answered";
    EXPECT_TRUE(openBoxes().empty());
    // One wait is for the box that Escape answered, the other for the box that went with its
    // offer.
    EXPECT_EQ(keys.waiting(), 2U);
    keys.answerAll();
    EXPECT_TRUE(answered.isNull());
    EXPECT_TRUE(open.isNull());
    EXPECT_FALSE(QFile::exists(entry().path()));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
