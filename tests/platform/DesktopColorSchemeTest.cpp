// The desktop's colour scheme as the settings portal gives it, read from a fake portal on a private session bus: the
// first answer in every form a portal gives it, an answer that comes late, a portal that starts after the program, and
// the changes the portal announces while the program runs.

#include "platform/DesktopColorScheme.h"

#include "tests/support/dbus/FakeSettingsPortal.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The portal answers from a thread of its own, as a portal process would. Everything the test tells the portal runs in
// the portal's thread.
class PortalThread final {
public:
    // The portal holds the value from its first answer on: a question sent as it takes its name finds it.
    PortalThread(const QDBusConnection& bus, const std::optional<QVariant>& colorScheme)
    {
        m_thread.start();
        m_portal = std::make_unique<FakeSettingsPortal>(bus);
        m_portal->setColorScheme(colorScheme);
        m_portal->moveToThread(&m_thread);
    }
    ~PortalThread()
    {
        run([this] { m_portal.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    PortalThread(const PortalThread&) = delete;
    PortalThread& operator=(const PortalThread&) = delete;

    bool registered() const { return m_portal->registered(); }
    void run(const std::function<void()>& step)
    {
        QMetaObject::invokeMethod(m_portal.get(), step, Qt::BlockingQueuedConnection);
    }
    int answeredQuestions() { return count(&FakeSettingsPortal::answeredQuestions); }
    int heldQuestions() { return count(&FakeSettingsPortal::heldQuestions); }
    FakeSettingsPortal& portal() { return *m_portal; }

private:
    int count(int (FakeSettingsPortal::*questions)() const)
    {
        int counted = 0;
        run([&] { counted = (m_portal.get()->*questions)(); });
        return counted;
    }

    QThread m_thread;
    std::unique_ptr<FakeSettingsPortal> m_portal;
};

class DesktopColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.isRunning()); }

    std::unique_ptr<PortalThread> startPortal(const std::optional<QVariant>& colorScheme = std::nullopt)
    {
        auto portal = std::make_unique<PortalThread>(m_bus.connect(QStringLiteral("portal")), colorScheme);
        EXPECT_TRUE(portal->registered());
        return portal;
    }

    // A portal that holds its answers until told.
    std::unique_ptr<PortalThread> startHoldingPortal(const QVariant& colorScheme)
    {
        std::unique_ptr<PortalThread> portal = startPortal(colorScheme);
        portal->run([&] { portal->portal().holdAnswers(); });
        return portal;
    }

    std::unique_ptr<DesktopColorScheme> follow()
    {
        return std::make_unique<DesktopColorScheme>(m_bus.connect(QStringLiteral("program")));
    }

    // The scheme the program took from the answers of a holding portal to its first questions. Each question is held
    // until the program is past asking it: Qt hands a reply over in the order it came only once the program watches
    // for it. Once it answered them the portal announces a marker, a scheme other than the one expected: when the
    // marker arrives the answers were taken, and the change before it (none: NoPreference) is what they gave.
    static ColorScheme takenFromAnswers(PortalThread& portal, const DesktopColorScheme& scheme, QSignalSpy& changes,
                                        int questions, ColorScheme expected)
    {
        for (int question = 0; question < questions; ++question) {
            EXPECT_TRUE(waitUntil([&] { return portal.heldQuestions() == 1; })) << "question " << question;
            portal.run([&] {
                portal.portal().releaseAnswers();
                portal.portal().holdAnswers();
            });
        }
        portal.run([&] { portal.portal().releaseAnswers(); });
        const ColorScheme marker = expected == ColorScheme::Dark ? ColorScheme::Light : ColorScheme::Dark;
        portal.run([&] { portal.portal().announceColorScheme(QVariant(static_cast<uint>(marker))); });
        EXPECT_TRUE(waitUntil([&] { return scheme.scheme() == marker; }));
        const qsizetype beforeMarker = changes.size() - 1;
        return beforeMarker > 0 ? changes.at(beforeMarker - 1).at(0).value<ColorScheme>() : ColorScheme::NoPreference;
    }

    // Asks the portal's name the program's question once more, on the program's connection, and waits for the answer:
    // the bus answers one connection's questions in order, and Qt hands the answers to their watchers in the order they
    // came, so once this one is in, the program has taken the answer to every question it sent before. True when it
    // came within the bound.
    static bool answeredAfterTheProgram(const QDBusConnection& bus)
    {
        QDBusMessage question =
            QDBusMessage::createMethodCall(DesktopColorScheme::portalService, DesktopColorScheme::portalPath,
                                           DesktopColorScheme::settingsInterface, QStringLiteral("ReadOne"));
        question << DesktopColorScheme::appearanceNamespace << DesktopColorScheme::colorSchemeKey;
        QDBusPendingCallWatcher watcher(bus.asyncCall(question));
        bool answered = false;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
        return waitUntil([&answered] { return answered; });
    }

    PrivateBus m_bus;
};

TEST_F(DesktopColorSchemeTest, TheFirstAnswerInEachFormAPortalGivesIt)
{
    const struct {
        const char* name;
        std::optional<QVariant> value;
        bool answersReadOne;
        ColorScheme expected;
    } cases[] = {
        {"dark", QVariant(1U), true, ColorScheme::Dark},
        {"light", QVariant(2U), true, ColorScheme::Light},
        {"no preference", QVariant(0U), true, ColorScheme::NoPreference},
        {"a value the portal does not define", QVariant(3U), true, ColorScheme::NoPreference},
        {"a value of another type", QVariant(QStringLiteral("2")), true, ColorScheme::NoPreference},
        {"no such setting", std::nullopt, true, ColorScheme::NoPreference},
        {"light from a portal without ReadOne", QVariant(2U), false, ColorScheme::Light},
        {"dark from a portal without ReadOne", QVariant(1U), false, ColorScheme::Dark},
    };
    const std::unique_ptr<PortalThread> portal = startPortal();
    for (const auto& c : cases) {
        portal->run([&] {
            portal->portal().setColorScheme(c.value);
            portal->portal().setAnswersReadOne(c.answersReadOne);
            portal->portal().holdAnswers();
        });
        const std::unique_ptr<DesktopColorScheme> scheme = follow();
        QSignalSpy changes(scheme.get(), &DesktopColorScheme::schemeChanged);
        // A portal without ReadOne is asked twice: ReadOne, then Read.
        const int questions = c.answersReadOne ? 1 : 2;
        EXPECT_EQ(takenFromAnswers(*portal, *scheme, changes, questions, c.expected), c.expected) << c.name;
    }
}

// Without a portal the bus answers the program's question with an error, and the scheme stays NoPreference; without a
// bus nothing is asked.
TEST_F(DesktopColorSchemeTest, WithoutAPortalTheDesktopStatesNoPreference)
{
    const QDBusConnection bus = m_bus.connect(QStringLiteral("program"));
    const DesktopColorScheme scheme(bus);
    QSignalSpy changes(&scheme, &DesktopColorScheme::schemeChanged);
    ASSERT_TRUE(answeredAfterTheProgram(bus));
    EXPECT_EQ(scheme.scheme(), ColorScheme::NoPreference);
    EXPECT_TRUE(changes.isEmpty());

    EXPECT_EQ(DesktopColorScheme(QDBusConnection(QStringLiteral("not connected"))).scheme(), ColorScheme::NoPreference);
}

TEST_F(DesktopColorSchemeTest, FollowsTheChangesThePortalAnnounces)
{
    const std::unique_ptr<PortalThread> portal = startPortal();
    portal->run([&] { portal->portal().setColorScheme(QVariant(1U)); });
    const std::unique_ptr<DesktopColorScheme> scheme = follow();
    ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == ColorScheme::Dark; }));
    QSignalSpy changes(scheme.get(), &DesktopColorScheme::schemeChanged);

    const struct {
        uint value;
        ColorScheme expected;
    } steps[] = {{2U, ColorScheme::Light}, {0U, ColorScheme::NoPreference}, {1U, ColorScheme::Dark}};
    for (const auto& step : steps) {
        portal->run([&] { portal->portal().announceColorScheme(QVariant(step.value)); });
        ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == step.expected; })) << step.value;
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes.takeFirst().at(0).value<ColorScheme>(), step.expected);
    }
    // The same scheme again changes nothing.
    portal->run([&] { portal->portal().announceColorScheme(QVariant(1U)); });
    portal->run([&] { portal->portal().announceColorScheme(QVariant(2U)); });
    ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == ColorScheme::Light; }));
    EXPECT_EQ(changes.size(), 1);
}

// A portal the bus is still starting answers seconds late: nobody waits for it, and its answer is taken when it comes.
TEST_F(DesktopColorSchemeTest, AnAnswerThatComesLateIsTakenWhenItComes)
{
    const std::unique_ptr<PortalThread> portal = startHoldingPortal(QVariant(2U));
    const std::unique_ptr<DesktopColorScheme> scheme = follow();
    QSignalSpy changes(scheme.get(), &DesktopColorScheme::schemeChanged);
    EXPECT_EQ(scheme->scheme(), ColorScheme::NoPreference) << "no answer yet";
    EXPECT_EQ(portal->answeredQuestions(), 0);

    portal->run([&] { portal->portal().releaseAnswers(); });
    ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == ColorScheme::Light; }));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<ColorScheme>(), ColorScheme::Light);
}

// An answer can reach the program after a change the portal announced later (Qt hands over a reply that came before
// its watcher existed one event late); the portal here models it by answering with the value from before the change.
TEST_F(DesktopColorSchemeTest, AnAnswerHeardAfterAChangeDoesNotUndoIt)
{
    const std::unique_ptr<PortalThread> portal = startHoldingPortal(QVariant(1U));
    const std::unique_ptr<DesktopColorScheme> scheme = follow();
    QSignalSpy changes(scheme.get(), &DesktopColorScheme::schemeChanged);
    ASSERT_TRUE(waitUntil([&] { return portal->heldQuestions() == 1; }));

    portal->run([&] { portal->portal().announceColorScheme(QVariant(2U)); });
    ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == ColorScheme::Light; }));
    portal->run([&] {
        portal->portal().setColorScheme(QVariant(1U));
        portal->portal().releaseAnswers();
    });
    ASSERT_TRUE(waitUntil([&] { return portal->answeredQuestions() == 1; }));
    // A change announced after the answer is heard after it: once it is in, the answer was taken or dropped.
    portal->run([&] { portal->portal().announceColorScheme(QVariant(0U)); });
    ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == ColorScheme::NoPreference; }));
    ASSERT_EQ(changes.size(), 2) << "the answer brought the old scheme back";
    EXPECT_EQ(changes.at(0).at(0).value<ColorScheme>(), ColorScheme::Light);
}

// The program starts before the desktop's portal, or the portal restarts: it is asked whenever it takes its name, even
// when it announces nothing.
TEST_F(DesktopColorSchemeTest, APortalThatStartsLaterIsAskedWhenItTakesItsName)
{
    const std::unique_ptr<DesktopColorScheme> scheme = follow();
    QSignalSpy changes(scheme.get(), &DesktopColorScheme::schemeChanged);
    std::unique_ptr<PortalThread> portal = startPortal(QVariant(2U));
    ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == ColorScheme::Light; }));

    portal.reset();
    portal = startPortal(QVariant(1U));
    ASSERT_TRUE(waitUntil([&] { return scheme->scheme() == ColorScheme::Dark; }));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<ColorScheme>(), ColorScheme::Dark);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
