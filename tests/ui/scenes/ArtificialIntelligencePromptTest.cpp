/*
 * Drives the AI prompt sheet with simulated typing and clicks against fake services, and checks
 * what it sends, shows and ends with. The fixture opens the sheet through a presenter, whose
 * completion records the result and copies the sheet's outcome, because the sheet itself is let go
 * afterwards. A typical test queues a reply, searches, and then runs the event loop until a result
 * arrives or the progress stops. Request time-outs follow a manual clock, so a test moves time on
 * instead of waiting for it.
 */
#include "ui/scenes/ArtificialIntelligencePromptWindowController.h"

#include "foundation/json/JsonCoding.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/aiservice/ConfiguredAIService.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/support/ui/CloseKeys.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/kit/DialogAlertPresenter.h"
#include "ui/kit/ModalSession.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Sheet = ArtificialIntelligencePromptWindowController;

// The lighter colour (weight 1) stands before the heavier (weight 5), so finding #00FFFF first
// shows that the colours were sorted and not just copied.
const QByteArray seaPalette = QByteArrayLiteral(R"({"scenes":[{"palette":{"explanation":"Sea","colors":[
    {"weight":1,"color":"#0000FF","description":"deep"},{"weight":5,"color":"#00FFFF","description":"foam"}]},
    "params":{"dynamism":0.6}}]})");

// The sheet over a window, begun as the scene list begins it, against the fake services on loopback.
class ArtificialIntelligencePromptTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_defaults.registerTable();
        m_window.resize(480, 320);
        m_window.show();
        beginSheet();
    }

    // The pointer is null if the presenter has already let the sheet go, and deleting null does
    // nothing. A sheet still open is deleted here, before the connector it uses and the members
    // its completion writes to are destroyed.
    void TearDown() override { delete m_sheet.data(); }

    // A sheet as the scene list makes it; the presenter lets it go once it ends, so what it ended with is read in
    // its completion, as the scene list reads it.
    void beginSheet()
    {
        m_sheet = new Sheet(*m_connector, m_defaults.preferences(), &m_window);
        // This limit comes back as maxColors in the request body; without a limit a search asks
        // nothing.
        m_sheet->setMaxColors(4);
        m_dialogs.beginSheet(ModalSession::Owned<QDialog>(m_sheet.data()), [this](int result) {
            m_results.append(result);
            m_ended = {m_sheet->showProgress(), m_sheet->colors(), m_sheet->dynamism()};
        });
    }

    // Types the prompt and presses Search.
    void search(const QString& prompt)
    {
        QTest::keyClicks(m_sheet->promptTextField(), prompt);
        QTest::mouseClick(m_sheet->searchButton(), Qt::LeftButton);
    }

    // The service and the clock must be declared before the connector, whose initialiser uses
    // both; members are built in this order and destroyed in reverse.
    ConfiguredAIService m_service;
    ManualClock m_clock;
    std::unique_ptr<ArtificialIntelligenceSceneConnector> m_connector = m_service.makeConnector(m_clock);
    TestDefaultsStore m_defaults;
    DialogAlertPresenter m_dialogs;
    QWidget m_window;
    // Only observes the sheet: it turns null once the sheet is deleted, which the cancel test
    // waits for.
    QPointer<Sheet> m_sheet;
    // One entry for each time a sheet ends, so comparing the whole list also catches a sheet that
    // ends twice.
    QList<int> m_results;
    struct Ended {
        bool showsProgress = false;
        std::optional<QList<AISceneColor>> colors;
        std::optional<double> dynamism;
    } m_ended;
};

TEST_F(ArtificialIntelligencePromptTest, APromptGivesThePaletteAndEndsTheSheet)
{
    m_service.production.queueReply({200, seaPalette, {}});
    search(QStringLiteral("A calm sea"));
    EXPECT_TRUE(m_sheet->showProgress());
    EXPECT_TRUE(m_sheet->progressIndicator()->isVisible());
    EXPECT_FALSE(m_sheet->searchButton()->isEnabled()) << "one search at a time";

    // The outcome below is filled in by the completion, so the test has to stop here if the sheet
    // never ended.
    ASSERT_TRUE(waitUntil([this] { return !m_results.isEmpty(); }));
    EXPECT_EQ(m_results, QList<int>{QDialog::Accepted});
    EXPECT_FALSE(m_ended.showsProgress);
    ASSERT_TRUE(m_ended.colors.has_value());
    EXPECT_EQ(m_ended.colors->first().colorString, QStringLiteral("#00FFFF")) << "heaviest first";
    EXPECT_EQ(m_ended.dynamism, 0.6);

    ASSERT_EQ(m_service.production.requests().size(), 1);
    EXPECT_EQ(m_service.production.signatureChecks(), QList<bool>{true});
    // Compared as parsed JSON, so the order of the keys and the spacing do not matter.
    const std::optional<Json> body = JsonCoding::parse(m_service.production.requests().first().body);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, Json({{"prompt", "A calm sea"}, {"maxColors", 4}}));
    EXPECT_TRUE(m_service.staging.requests().isEmpty());
}

TEST_F(ArtificialIntelligencePromptTest, TheStagingSettingAsksTheStagingService)
{
    // Set after the sheet and its connector were made: the choice of service has to follow the
    // setting as it is when the search starts.
    m_defaults.preferences().setValue(DefaultsKey::useStagingAIConnectorURL, true);
    m_service.staging.queueReply({200, seaPalette, {}});
    search(QStringLiteral("dusk"));
    ASSERT_TRUE(waitUntil([this] { return !m_results.isEmpty(); }));
    EXPECT_EQ(m_service.staging.signatureChecks(), QList<bool>{true});
    EXPECT_TRUE(m_service.production.requests().isEmpty());
}

TEST_F(ArtificialIntelligencePromptTest, TheCountOfCharactersIsWhatAPersonSees)
{
    // The limit is 120 characters as seen, not code units: 121 of these emoji are 484 code units,
    // of which 480 are kept. A limit on code units would keep only 30 emoji.
    const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD"); // one emoji of four code units
    const QString accented = QStringLiteral("e\u0301");            // one letter of two code points
    struct Case {
        const char* name;
        QString typed;
        QString kept;
    } const cases[] = {
        {"130 letters", QString(130, QLatin1Char('a')), QString(120, QLatin1Char('a'))},
        {"120 letters", QString(120, QLatin1Char('b')), QString(120, QLatin1Char('b'))},
        {"121 emoji", thumbs.repeated(121), thumbs.repeated(120)},
        {"121 accented letters", accented.repeated(121), accented.repeated(120)},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        m_sheet->setPrompt(entry.typed);
        EXPECT_EQ(m_sheet->prompt(), entry.kept);
        // 130 letters give min(130, 120) = 120, while 120 letters are under no cut and stay 120.
        EXPECT_EQ(Sheet::characterCount(m_sheet->prompt()), std::min<int>(Sheet::characterCount(entry.typed), 120));
    }
}

TEST_F(ArtificialIntelligencePromptTest, NothingIsAskedWithoutAPromptOrAColourLimit)
{
    QTest::mouseClick(m_sheet->searchButton(), Qt::LeftButton);
    // Calls the action directly as well, so that the empty prompt is refused by the action and not
    // only by the button.
    m_sheet->searchAction();
    EXPECT_FALSE(m_sheet->showProgress());
    // The other half of the condition: now there is a prompt but no colour limit.
    m_sheet->setMaxColors(std::nullopt);
    m_sheet->setPrompt(QStringLiteral("dusk"));
    m_sheet->searchAction();
    EXPECT_FALSE(m_sheet->showProgress());
    // Gives a request sent by mistake the chance to go out before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_service.production.requests().isEmpty());
}

// Cancel ends the sheet at once; the answer that still comes changes nothing the user sees.
TEST_F(ArtificialIntelligencePromptTest, CancelWhileAskingEndsTheSheetWithoutTheAnswer)
{
    // Holding the reply keeps the request open, so that Cancel falls between the question and its
    // answer.
    m_service.production.setHoldReplies(true);
    search(QStringLiteral("dusk"));
    ASSERT_TRUE(waitUntil([this] { return m_service.production.requests().size() == 1; }));
    QTest::mouseClick(m_sheet->cancelButton(), Qt::LeftButton);
    // The result is there as soon as the click returns; the sheet's deletion follows later,
    // through the event loop.
    EXPECT_EQ(m_results, QList<int>{QDialog::Rejected});
    ASSERT_TRUE(waitUntil([this] { return m_sheet.isNull(); })) << "the presenter lets the ended sheet go";
    // Passes the moment at which the request would time out; a second entry in the results would
    // mean that the ended sheet was ended again.
    m_clock.advance(ArtificialIntelligenceSceneConnector::requestTimeout);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_results, QList<int>{QDialog::Rejected});
}

// Escape and the close key leave the sheet as Cancel does; the prompt field being typed in does not keep them.
TEST_F(ArtificialIntelligencePromptTest, EscapeAndCtrlWEndTheSheetAsCancelDoes)
{
    for (const CloseKey& key : closeKeys) {
        SCOPED_TRACE(key.name);
        // The first key uses the sheet from SetUp. Each later key finds the previous sheet hidden
        // or already deleted and needs a new one.
        if (!m_sheet || !m_sheet->isVisible()) {
            beginSheet();
        }
        ASSERT_TRUE(WidgetInput::showActive(*m_sheet));
        m_results.clear();
        QTest::keyClicks(m_sheet->promptTextField(), QStringLiteral("dusk"));
        QTest::keyClick(m_sheet->promptTextField(), key.key, key.modifiers);
        EXPECT_EQ(m_results, QList<int>{QDialog::Rejected});
        EXPECT_FALSE(m_sheet->isVisible());
    }
}

// A failed request ends the waiting with its reason in the sheet, which stays open for another try.
struct Failure {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    LightHttpResponse reply;
    // No reply at all: the request's time-out falls due on the clock.
    bool silent;
    QString message;
};

class ArtificialIntelligencePromptFailureTest : public ArtificialIntelligencePromptTest,
                                                public testing::WithParamInterface<Failure> {};

TEST_P(ArtificialIntelligencePromptFailureTest, EndsTheProgressWithTheReasonInTheSheet)
{
    LogCapture log;
    const Failure& failure = GetParam();
    m_service.production.setHoldReplies(failure.silent);
    m_service.production.queueReply(failure.reply);
    search(QStringLiteral("dusk"));
    if (failure.silent) {
        // The clock may move only once the request has reached the service; moved earlier, it
        // could pass before the time-out was set.
        ASSERT_TRUE(waitUntil([this] { return m_service.production.requests().size() == 1; }));
        m_clock.advance(ArtificialIntelligenceSceneConnector::requestTimeout);
    }
    // A failure adds no result, so the end of the progress is the sign to wait for.
    ASSERT_TRUE(waitUntil([this] { return !m_sheet->showProgress(); }));
    EXPECT_TRUE(m_results.isEmpty()) << "the sheet stays open";
    EXPECT_FALSE(m_sheet->progressIndicator()->isVisible());
    EXPECT_TRUE(m_sheet->errorLabel()->isVisible());
    EXPECT_EQ(m_sheet->errorLabel()->text(), failure.message);
    EXPECT_EQ(log.count(QStringLiteral("got error from AI API: ")), 1);

    m_service.production.setHoldReplies(false);
    m_service.production.queueReply({200, seaPalette, {}});
    // The prompt is still in the field, so the button alone repeats the search. The old error has
    // to disappear as the new search starts, before its reply.
    QTest::mouseClick(m_sheet->searchButton(), Qt::LeftButton);
    EXPECT_FALSE(m_sheet->errorLabel()->isVisible());
    ASSERT_TRUE(waitUntil([this] { return !m_results.isEmpty(); }));
    EXPECT_EQ(m_results, QList<int>{QDialog::Accepted});
}

// The time-out case carries a good palette, so its failure can come only from the silence and not
// from the reply.
INSTANTIATE_TEST_SUITE_P(Failures, ArtificialIntelligencePromptFailureTest,
                         testing::Values(Failure{"ServerError",
                                                 {500, QByteArrayLiteral("busy"), {}},
                                                 false,
                                                 QStringLiteral("AI API returned HTTP error code 500.")},
                                         Failure{"Unauthorized",
                                                 {401, QByteArrayLiteral(R"({"detail":"expired"})"), {}},
                                                 false,
                                                 QStringLiteral("Could not authorize with the AI API (401).")},
                                         Failure{"Timeout",
                                                 {200, seaPalette, {}},
                                                 true,
                                                 QStringLiteral("The AI API did not answer within 60 s")}),
                         [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST_F(ArtificialIntelligencePromptTest, ASearchThatCannotBeSentSaysSo)
{
    m_defaults.preferences().setValue(DefaultsKey::useStagingAIConnectorURL, true);
    // Has an address for production but none for staging, which the setting above asks for.
    const auto withoutStaging = std::make_unique<ArtificialIntelligenceSceneConnector>(
        ArtificialIntelligenceSceneConnector::Endpoints{m_service.production.url(), std::nullopt},
        m_service.dataFolder(), QString::fromLatin1(ConfiguredAIService::password), m_clock);
    // A sheet of its own, without parent or presenter. It is declared after its connector and so
    // destroyed before it.
    Sheet sheet(*withoutStaging, m_defaults.preferences());
    sheet.setMaxColors(6);
    sheet.setPrompt(QStringLiteral("dusk"));
    sheet.searchAction();
    // No events are run in between: the refusal must already show when the action returns.
    EXPECT_FALSE(sheet.showProgress());
    ASSERT_TRUE(sheet.errorMessage().has_value());
    EXPECT_FALSE(sheet.errorMessage()->isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
