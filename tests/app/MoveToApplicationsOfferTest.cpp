#include "app/MoveToApplicationsOffer.h"

#include "tests/foundation/desktop/ApplicationsFolders.h"
#include "tests/foundation/desktop/ValidDesktopEntry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Records what would be shown; the test answers the offer when it likes.
class RecordingPresenter final : public MoveToApplicationsOffer::Presenter {
public:
    struct Record {
        std::vector<MoveToApplicationsOffer::Texts> offers;
        std::function<void(bool)> answer;
        QStringList errors;
    };
    explicit RecordingPresenter(Record& record) : m_record(record) {}

    void offer(const MoveToApplicationsOffer::Texts& texts, std::function<void(bool confirmed)> answered) override
    {
        m_record.offers.push_back(texts);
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
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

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
    ApplicationEntry entry() const
    {
        return ApplicationEntry(QString::fromLatin1(kIdentifier), MoveToApplicationsOffer::shippedEntry(),
                                QStringLiteral("/opt/build/lumidock"));
    }
    std::unique_ptr<MoveToApplicationsOffer> recordedOffer()
    {
        return std::make_unique<MoveToApplicationsOffer>(entry(), std::make_unique<RecordingPresenter>(m_record),
                                                         m_defaults.preferences());
    }

    RecordingPresenter::Record m_record;
    TestDefaultsStore m_defaults;
};

TEST_F(MoveToApplicationsOfferTest, ShippedEntryIsTheInstalledFile)
{
    QFile installed(qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR") +
                    QStringLiteral("/resources/desktop/com.trandel.AccessoryLumidock.desktop"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(MoveToApplicationsOffer::shippedEntry(), QString::fromUtf8(installed.readAll()));
}

// The offer says what happens here: the program is added to the desktop's applications, nothing is moved.
TEST_F(MoveToApplicationsOfferTest, TextsNameTheApplicationAndTheEntrysFolder)
{
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("Lumidock"), QStringLiteral("Lumidock")},
        {QString(), QStringLiteral("The App")},
    };
    for (const auto& [displayName, shown] : names) {
        const MoveToApplicationsOffer::Texts texts =
            MoveToApplicationsOffer::texts(displayName, QStringLiteral("/home/user/.local/share/applications"));
        EXPECT_EQ(texts.title, QStringLiteral("Add to Applications?"));
        EXPECT_EQ(texts.message, shown + QStringLiteral(" is not among your desktop's applications yet. Add it, so "
                                                        "that your desktop's menus and launchers list it? Its entry "
                                                        "is written to /home/user/.local/share/applications."));
        EXPECT_EQ(texts.confirmButton, QStringLiteral("Add to Applications"));
        EXPECT_EQ(texts.cancelButton, QStringLiteral("Don't Add"));
    }
}

// "Don't Add" is the user's answer for good: the next starts do not ask again; a confirmed offer keeps nothing.
TEST_F(MoveToApplicationsOfferTest, ADeclinedOfferIsNotMadeAgain)
{
    const std::unique_ptr<MoveToApplicationsOffer> first = recordedOffer();
    first->run(QStringLiteral("Lumidock"));
    ASSERT_EQ(m_record.offers.size(), 1U);
    m_record.answer(false);
    EXPECT_TRUE(m_defaults.preferences().boolValue(DefaultsKey::desktopEntryOfferDeclined));

    const std::unique_ptr<MoveToApplicationsOffer> next = recordedOffer();
    next->run(QStringLiteral("Lumidock"));
    EXPECT_EQ(m_record.offers.size(), 1U);
    EXPECT_FALSE(QFile::exists(entry().path()));
}

TEST_F(MoveToApplicationsOfferTest, NoOfferWhenTheDesktopHasAnEntry)
{
    placeEntry(dataDir(1), QString::fromLatin1(kIdentifier));
    recordedOffer()->run(QStringLiteral("Lumidock"));
    EXPECT_TRUE(m_record.offers.empty());
    EXPECT_FALSE(QFile::exists(entry().path()));
}

TEST_F(MoveToApplicationsOfferTest, OnlyAConfirmedOfferWritesTheEntry)
{
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "declined");
        m_record = {};
        m_defaults.preferences().setValue(DefaultsKey::desktopEntryOfferDeclined, QVariant());
        const std::unique_ptr<MoveToApplicationsOffer> offer = recordedOffer();
        offer->run(QStringLiteral("Lumidock"));
        ASSERT_EQ(m_record.offers.size(), 1U);
        EXPECT_EQ(m_record.offers[0].message,
                  MoveToApplicationsOffer::texts(QStringLiteral("Lumidock"), ApplicationEntry::folder()).message);
        // Nothing is written before the user answers.
        EXPECT_FALSE(QFile::exists(entry().path()));

        m_record.answer(confirmed);
        EXPECT_EQ(QFile::exists(entry().path()), confirmed);
        EXPECT_TRUE(m_record.errors.isEmpty());
    }
    expectValidDesktopEntry(entry().path());
}

TEST_F(MoveToApplicationsOfferTest, FailedWriteIsLoggedAndPresented)
{
    blockApplicationsFolder();
    const std::unique_ptr<MoveToApplicationsOffer> offer = recordedOffer();
    offer->run(QStringLiteral("Lumidock"));
    ASSERT_EQ(m_record.offers.size(), 1U);

    LogCapture capture;
    m_record.answer(true);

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
    const MoveToApplicationsOffer::Texts texts =
        MoveToApplicationsOffer::texts(QStringLiteral("Lumidock"), ApplicationEntry::folder());
    struct Case {
        const char* name;
        bool blocked;
        QString button;
        bool written;
    };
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
        m_defaults.preferences().setValue(DefaultsKey::desktopEntryOfferDeclined, QVariant());
        MoveToApplicationsOffer offer(entry(), MoveToApplicationsOffer::messageBoxPresenter(),
                                      m_defaults.preferences());
        offer.run(QStringLiteral("Lumidock"));

        std::vector<QMessageBox*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0]->text(), texts.title);
        EXPECT_EQ(boxes[0]->informativeText(), texts.message);
        QAbstractButton* button = buttonWithText(*boxes[0], c.button);
        ASSERT_NE(button, nullptr);
        button->click();

        EXPECT_EQ(QFile::exists(entry().path()), c.written);
        boxes = openBoxes();
        ASSERT_EQ(boxes.size(), c.blocked ? 1U : 0U);
        if (c.blocked) {
            EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
            EXPECT_TRUE(boxes[0]->text().startsWith(QStringLiteral("could not create the folder ")));
        }
        QFile::remove(entry().path());
    }
}

TEST_F(MoveToApplicationsOfferTest, AnOfferThatEndsTakesItsOpenBoxWithoutAnAnswer)
{
    QPointer<QMessageBox> box;
    {
        MoveToApplicationsOffer offer(entry(), MoveToApplicationsOffer::messageBoxPresenter(),
                                      m_defaults.preferences());
        offer.run(QStringLiteral("Lumidock"));
        ASSERT_EQ(openBoxes().size(), 1U);
        box = openBoxes()[0];
    }
    EXPECT_TRUE(box.isNull());
    EXPECT_FALSE(QFile::exists(entry().path()));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
