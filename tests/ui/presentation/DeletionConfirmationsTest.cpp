/*
 * Checks the question asked before a color or a scene is deleted: its wording, the decision each
 * answer leads to, and the stored preference that silences it. A test queues an answer on the
 * recording presenter, calls a confirmation, then reads back the returned decision, the preference
 * and the alerts that were shown. The alert list grows through a test, so the expected counts
 * depend on the order of the calls.
 */
#include "ui/presentation/DeletionConfirmations.h"
#include "foundation/lightvalues/LightScene.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/ui/RecordingAlertPresenter.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Response = AlertPresenter::Response;

class DeletionConfirmationsTest : public ::testing::Test {
protected:
    bool hidden(DefaultsKey key) { return m_defaults.preferences().boolValue(key); }

    // The store and the presenter are declared before the confirmations, which are built from
    // both; members are initialized in declaration order and destroyed in reverse.
    TestDefaultsStore m_defaults;
    RecordingAlertPresenter m_presenter;
    DeletionConfirmations m_confirmations{m_presenter, m_defaults.preferences()};
};

struct AnswerCase {
    // The button's index, where 0 is Delete and 1 is Cancel, followed by whether the suppression
    // box was ticked.
    Response answer;
    bool confirmed;
    bool storesSuppression;
};

class DeletionAnswerTest : public DeletionConfirmationsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DeletionAnswerTest, DeleteConfirmsAndOnlyAConfirmedSuppressionIsStored)
{
    const AnswerCase& each = GetParam();
    m_presenter.answerNextAlert(each.answer);
    EXPECT_EQ(m_confirmations.confirmColorDeletion(false), each.confirmed);
    EXPECT_EQ(hidden(DefaultsKey::hideDeleteColorAlert), each.storesSuppression);

    const LightScene scene(QStringLiteral("id"), QStringLiteral("Evening"), SceneElement::List{});
    // Each alert needs an answer of its own. In the {0, true} case the color choice is already
    // stored here, yet the scene must still ask, which is why two alerts are expected below.
    m_presenter.answerNextAlert(each.answer);
    EXPECT_EQ(m_confirmations.confirmSceneDeletion(scene), each.confirmed);
    EXPECT_EQ(hidden(DefaultsKey::hideDeleteSceneAlert), each.storesSuppression);
    ASSERT_EQ(m_presenter.alerts().size(), 2);
    for (const auto& shown : m_presenter.alerts()) {
        EXPECT_TRUE(shown.alert.showsSuppressionButton);
        EXPECT_EQ(shown.alert.buttonTitles, (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletionAnswerTest,
                         ::testing::Values(AnswerCase{{0, false}, true, false}, AnswerCase{{0, true}, true, true},
                                           AnswerCase{{1, false}, false, false},
                                           // Cancelling with the box ticked stores nothing.
                                           AnswerCase{{1, true}, false, false}));

TEST_F(DeletionConfirmationsTest, AlertTextsForEachKindOfDeletion)
{
    // No answer is queued in this test, since only the texts count. An unanswered alert stores no
    // suppression, or the second color question would not appear.
    m_confirmations.confirmColorDeletion(true);
    m_confirmations.confirmColorDeletion(false);
    m_confirmations.confirmSceneDeletion(
        LightScene(QStringLiteral("a"), QStringLiteral("%1 Night"), SceneElement::List{}));
    // An empty name selects wording without a name, rather than one with empty quotes.
    m_confirmations.confirmSceneDeletion(LightScene(QStringLiteral("b"), QString(), SceneElement::List{}));
    const auto& alerts = m_presenter.alerts();
    // The loop below uses the alert's index for the four expected pairs too, so a different count
    // has to end the test here.
    ASSERT_EQ(alerts.size(), 4);
    const std::pair<const char*, const char*> expected[] = {
        {"Delete the Color from the Scene?", "Are you sure you want to delete the color from the scene?"},
        {"Delete the Favorite Color?", "Are you sure you want to delete the favorite color?"},
        // A name is filled in as it is, placeholders and all.
        {"Delete the Scene \"%1 Night\"?", "Are you sure you want to delete the scene \"%1 Night\"?"},
        {"Delete Scene?", "Are you sure you want to delete the scene?"},
    };
    for (qsizetype index = 0; index < alerts.size(); ++index) {
        EXPECT_EQ(alerts[index].alert.messageText, QString::fromUtf8(expected[index].first));
        EXPECT_EQ(alerts[index].alert.informativeText, QString::fromUtf8(expected[index].second));
    }
}

TEST_F(DeletionConfirmationsTest, ASuppressedKindProceedsWithoutAskingUntilWarningsAreReset)
{
    const LightScene scene(QStringLiteral("id"), QStringLiteral("Evening"), SceneElement::List{});
    // One key covers both color questions, in a scene and among the favorites, so both calls below
    // return true without an alert.
    m_defaults.preferences().setValue(DefaultsKey::hideDeleteColorAlert, true);
    EXPECT_TRUE(m_confirmations.confirmColorDeletion(true));
    EXPECT_TRUE(m_confirmations.confirmColorDeletion(false));
    EXPECT_TRUE(m_presenter.alerts().isEmpty());
    // The colour choice leaves scenes alone.
    EXPECT_FALSE(m_confirmations.confirmSceneDeletion(scene));
    EXPECT_EQ(m_presenter.alerts().size(), 1);

    m_defaults.preferences().setValue(DefaultsKey::hideDeleteSceneAlert, true);
    EXPECT_TRUE(m_confirmations.confirmSceneDeletion(scene));
    EXPECT_EQ(m_presenter.alerts().size(), 1);

    m_defaults.preferences().resetHiddenWarnings();
    // With no answer queued, a question that is asked returns false. Both kinds ask again after
    // the reset, which takes the count from 1 to 3.
    EXPECT_FALSE(m_confirmations.confirmColorDeletion(false));
    EXPECT_FALSE(m_confirmations.confirmSceneDeletion(scene));
    EXPECT_EQ(m_presenter.alerts().size(), 3);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
