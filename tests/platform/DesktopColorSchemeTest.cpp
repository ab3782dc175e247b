// The desktop's colour scheme as the settings portal gives it, read from a fake portal on a private session bus: the
// first answer in every form a portal gives it, and the changes the portal announces while the program runs.

#include "platform/DesktopColorScheme.h"

#include "tests/support/dbus/FakeSettingsPortal.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDBusVariant>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The portal answers from a thread of its own, as a portal process would: the scheme is asked with a blocking call
// from the main thread. Everything the test tells the portal runs in the portal's thread.
class PortalThread final {
public:
    explicit PortalThread(const QDBusConnection& bus)
    {
        m_thread.start();
        m_portal = std::make_unique<FakeSettingsPortal>(bus);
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
    FakeSettingsPortal& portal() { return *m_portal; }

private:
    QThread m_thread;
    std::unique_ptr<FakeSettingsPortal> m_portal;
};

class DesktopColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bus.isRunning()); }

    std::unique_ptr<PortalThread> startPortal()
    {
        auto portal = std::make_unique<PortalThread>(m_bus.connect(QStringLiteral("portal")));
        EXPECT_TRUE(portal->registered());
        return portal;
    }

    std::unique_ptr<DesktopColorScheme> follow()
    {
        return std::make_unique<DesktopColorScheme>(m_bus.connect(QStringLiteral("program")));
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
        });
        EXPECT_EQ(follow()->scheme(), c.expected) << c.name;
    }
}

TEST_F(DesktopColorSchemeTest, WithoutAPortalTheDesktopStatesNoPreference)
{
    EXPECT_EQ(follow()->scheme(), ColorScheme::NoPreference);
    EXPECT_EQ(DesktopColorScheme(QDBusConnection(QStringLiteral("not connected"))).scheme(), ColorScheme::NoPreference);
}

TEST_F(DesktopColorSchemeTest, FollowsTheChangesThePortalAnnounces)
{
    const std::unique_ptr<PortalThread> portal = startPortal();
    portal->run([&] { portal->portal().setColorScheme(QVariant(1U)); });
    const std::unique_ptr<DesktopColorScheme> scheme = follow();
    ASSERT_EQ(scheme->scheme(), ColorScheme::Dark);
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

} // namespace LUMIDOCK_UNITY_ID
} // namespace
