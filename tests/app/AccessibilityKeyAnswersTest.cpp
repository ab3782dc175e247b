#include "app/AccessibilityKeyAnswers.h"

#include "tests/support/LogCapture.h"
#include "tests/support/timing/ManualClock.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// A registry the test answers by hand, behind a bridge that is there or not; a line edit stands for a window that
// takes keys from the window system.
class AccessibilityKeyAnswersTest : public ::testing::Test {
protected:
    void startWaiting()
    {
        m_answers.wait([this] { ++m_quits; });
    }

    // A window a key closed, kept until the bridge has handed back the keys it holds for it.
    void keepAWindow()
    {
        m_answers.afterAnswers(m_windowContext, [this] { ++m_windowsLetGo; });
    }

    void answer(std::size_t index)
    {
        m_pending.at(index)();
        // The end of the wait comes from the event loop.
        QCoreApplication::processEvents();
    }

    // A key as the window system delivers it; true when the window received it.
    bool typeKey()
    {
        const QString before = m_window.text();
        QTest::keyClick(&m_window, Qt::Key_A);
        return m_window.text() != before;
    }

    ManualClock m_clock;
    bool m_bridge = true;
    std::vector<std::function<void()>> m_pending;
    int m_quits = 0;
    QObject m_windowContext;
    int m_windowsLetGo = 0;
    QLineEdit m_window;
    AccessibilityKeyAnswers m_answers{m_clock, [this](QObject&, std::function<void()> answered) {
                                          if (m_bridge) {
                                              m_pending.push_back(std::move(answered));
                                          }
                                          return m_bridge;
                                      }};
};

TEST_F(AccessibilityKeyAnswersTest, WithoutABridgeTheQuitGoesOnAtOnceAndKeysStillArrive)
{
    m_bridge = false;
    startWaiting();
    EXPECT_EQ(m_quits, 1);
    EXPECT_TRUE(typeKey());
    m_clock.advance(AccessibilityKeyAnswers::bound);
    EXPECT_EQ(m_quits, 1);
}

TEST_F(AccessibilityKeyAnswersTest, TheQuitWaitsForTheAnswerAndLaterKeysGoNowhere)
{
    startWaiting();
    ASSERT_EQ(m_pending.size(), 1U);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_quits, 0);

    answer(0);
    EXPECT_EQ(m_quits, 1);
    // The bridge would hold them for answers the ending program never hears.
    EXPECT_FALSE(typeKey());
    // Asked again (a second quit request) or past the bound: nothing more.
    startWaiting();
    m_clock.advance(AccessibilityKeyAnswers::bound);
    EXPECT_EQ(m_quits, 1);
    EXPECT_EQ(m_pending.size(), 1U);
}

TEST_F(AccessibilityKeyAnswersTest, AKeyThatCameDuringTheWaitIsWaitedForToo)
{
    startWaiting();
    // Received while the question was out: the bridge asked about it after it.
    EXPECT_TRUE(typeKey());
    answer(0);
    EXPECT_EQ(m_quits, 0);
    ASSERT_EQ(m_pending.size(), 2U);

    answer(1);
    EXPECT_EQ(m_quits, 1);
}

TEST_F(AccessibilityKeyAnswersTest, ARegistryThatDoesNotAnswerHoldsTheQuitForTheBoundOnly)
{
    LogCapture log;
    startWaiting();
    m_clock.advance(AccessibilityKeyAnswers::bound - 1ms);
    EXPECT_EQ(m_quits, 0);
    m_clock.advance(1ms);
    EXPECT_EQ(m_quits, 1);
    EXPECT_EQ(log.count(QStringLiteral("quitting without the accessibility registry's answers after 500 ms")), 1);

    // Its late answer changes nothing.
    answer(0);
    EXPECT_EQ(m_quits, 1);
    EXPECT_FALSE(typeKey());
}

TEST_F(AccessibilityKeyAnswersTest, AClosedWindowIsKeptUntilTheKeysThatCameMeanwhileAreAnswered)
{
    keepAWindow();
    // The key's own release, asked about after the question.
    EXPECT_TRUE(typeKey());
    answer(0);
    EXPECT_EQ(m_windowsLetGo, 0);
    ASSERT_EQ(m_pending.size(), 2U);
    answer(1);
    EXPECT_EQ(m_windowsLetGo, 1);
    // Keys still reach the windows.
    EXPECT_TRUE(typeKey());
}

// Qt's bridge as it holds back every key from the window system, once its filter is in front again (it puts it there
// whenever the assistive technology changes what it listens to).
class HoldingBridge final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->spontaneous() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            ++held;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    int held = 0;
};

// The X server delivered the key before the question went out, but Qt made its event after: the bridge asks about it
// after the question, whichever filter was in front before.
TEST_F(AccessibilityKeyAnswersTest, AKeyTheBridgeAsksAboutAfterTheQuestionIsWaitedFor)
{
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "the quit" : "a window kept");
        HoldingBridge bridge;
        QCoreApplication::instance()->installEventFilter(&bridge);
        const std::size_t asked = m_pending.size();
        if (quitting) {
            startWaiting();
        } else {
            keepAWindow();
        }
        EXPECT_FALSE(typeKey());
        ASSERT_EQ(bridge.held, 2) << "press and release";
        answer(asked);
        EXPECT_EQ(m_quits + m_windowsLetGo, 0);
        ASSERT_EQ(m_pending.size(), asked + 2);
        answer(asked + 1);
        EXPECT_EQ(m_quits + m_windowsLetGo, 1);
        m_windowsLetGo = 0;
    }
}

TEST_F(AccessibilityKeyAnswersTest, TheQuitWaitsForTheWindowsStillKept)
{
    keepAWindow();
    EXPECT_TRUE(typeKey());
    startWaiting();
    // The window's question is answered first, then the quit's: the window asks again for the later key.
    answer(0);
    answer(1);
    EXPECT_EQ(m_quits, 0);
    ASSERT_EQ(m_pending.size(), 4U);
    answer(2);
    EXPECT_EQ(m_windowsLetGo, 1);
    answer(3);
    EXPECT_EQ(m_quits, 1);
}

// A window let go of once the quit's wait is over (its modal run cut short by the loop's end) has no key held for it
// and no loop to hear an answer: it goes at once, whether the registry answered or the bound passed.
TEST_F(AccessibilityKeyAnswersTest, AWindowLetGoOfAfterTheQuitsWaitGoesAtOnce)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "past the bound");
        AccessibilityKeyAnswers answers(m_clock, [this](QObject&, std::function<void()> answer) {
            m_pending.push_back(std::move(answer));
            return true;
        });
        m_pending.clear();
        m_windowsLetGo = 0;
        answers.wait([] {});
        if (answered) {
            answer(0);
        } else {
            m_clock.advance(AccessibilityKeyAnswers::bound);
        }
        const std::size_t asked = m_pending.size();
        answers.afterAnswers(m_windowContext, [this] { ++m_windowsLetGo; });
        EXPECT_EQ(m_windowsLetGo, 1);
        EXPECT_EQ(m_pending.size(), asked);
    }
}

TEST_F(AccessibilityKeyAnswersTest, AWindowWithoutABridgeGoesAtOnce)
{
    m_bridge = false;
    keepAWindow();
    EXPECT_EQ(m_windowsLetGo, 1);
    startWaiting();
    EXPECT_EQ(m_quits, 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
