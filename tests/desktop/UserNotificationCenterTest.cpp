#include "desktop/UserNotificationCenter.h"

#include "tests/support/LogCapture.h"
#include "tests/support/dbus/FakeNotificationServer.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString notifiedDesktopEntry = QStringLiteral("com.trandel.AccessoryLumidock");

class UserNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isRunning());
        startServer();
        m_centre = std::make_unique<UserNotificationCenter>(m_bus.connect(QStringLiteral("program")),
                                                            QStringLiteral("Lumidock"), notifiedDesktopEntry);
        m_centre->setNotificationCategories(
            {{QStringLiteral("firmware-update"), {{QStringLiteral("update"), QStringLiteral("Update Firmware…")}}}});
    }

    void startServer()
    {
        m_server = std::make_unique<FakeNotificationServer>(m_bus.connect(QStringLiteral("server")));
        ASSERT_TRUE(m_server->registered());
    }

    std::optional<UserNotificationCenter::AuthorizationStatus> authorization()
    {
        std::optional<UserNotificationCenter::AuthorizationStatus> status;
        m_centre->getAuthorizationStatus(m_centre.get(), [&](auto answer) { status = answer; });
        waitUntil([&] { return status.has_value(); });
        return status;
    }

    // Posts the request and waits for the server's answer; the server's identifier, none when it was not shown.
    std::optional<uint> post(const UserNotificationCenter::Request& request)
    {
        std::optional<bool> delivered;
        const qsizetype before = m_server ? m_server->shown().size() : 0;
        m_centre->add(request, m_centre.get(), [&](bool answer) { delivered = answer; });
        if (!waitUntil([&] { return delivered.has_value(); }) || !*delivered) {
            return std::nullopt;
        }
        return m_server->shown().at(before).id;
    }

    static UserNotificationCenter::Request firmwareRequest(const QString& name)
    {
        return {QStringLiteral("Firmware Update Available"),
                QStringLiteral("A firmware update is available for %1.").arg(name),
                {{QStringLiteral("deviceUID"), QStringLiteral("SN-1")}},
                QStringLiteral("Open Light Settings"),
                QStringLiteral("firmware-update")};
    }

    PrivateBus m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<UserNotificationCenter> m_centre;
};

TEST_F(UserNotificationCenterTest, AuthorisedWhileAServerAnswers)
{
    EXPECT_EQ(authorization(), UserNotificationCenter::AuthorizationStatus::authorized);
    m_server.reset();
    EXPECT_EQ(authorization(), UserNotificationCenter::AuthorizationStatus::denied);
    // A server that starts after the program (both at login) is found on the next question.
    startServer();
    EXPECT_EQ(authorization(), UserNotificationCenter::AuthorizationStatus::authorized);
}

TEST_F(UserNotificationCenterTest, PostsTitleBodyAndTheOfferedActions)
{
    ASSERT_TRUE(post(firmwareRequest(QStringLiteral("Desk"))));
    const FakeNotificationServer::Shown shown = m_server->shown().constLast();
    EXPECT_EQ(shown.applicationName, QStringLiteral("Lumidock"));
    EXPECT_EQ(shown.icon, notifiedDesktopEntry);
    EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(), notifiedDesktopEntry);
    EXPECT_EQ(shown.summary, QStringLiteral("Firmware Update Available"));
    EXPECT_EQ(shown.body, QStringLiteral("A firmware update is available for Desk."));
    EXPECT_EQ(shown.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open Light Settings"),
                                          QStringLiteral("update"), QStringLiteral("Update Firmware…")}));

    // Without a click action and without a category there is nothing to offer.
    UserNotificationCenter::Request plain = firmwareRequest(QStringLiteral("Desk"));
    plain.defaultActionTitle.clear();
    plain.categoryIdentifier.clear();
    ASSERT_TRUE(post(plain));
    EXPECT_TRUE(m_server->shown().constLast().actions.isEmpty());
}

// The capabilities are read once and decide: actions only where the server shows them, and a body escaped where it
// reads markup, so that a name can never become markup.
TEST_F(UserNotificationCenterTest, FollowsTheServersCapabilities)
{
    struct CapabilityCase {
        QStringList capabilities;
        bool actions;
        const char* body;
    };
    const QString name = QStringLiteral("<b>Desk</b> & <a href=\"x\">Co</a>");
    const std::vector<CapabilityCase> cases = {
        {{QStringLiteral("body")}, false, "A firmware update is available for <b>Desk</b> & <a href=\"x\">Co</a>."},
        {{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")},
         true,
         "A firmware update is available for &lt;b&gt;Desk&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;Co&lt;/a&gt;."},
    };
    for (const CapabilityCase& c : cases) {
        m_server->setCapabilities(c.capabilities);
        ASSERT_EQ(authorization(), UserNotificationCenter::AuthorizationStatus::authorized);
        const int queries = m_server->capabilityQueries();
        ASSERT_TRUE(post(firmwareRequest(name)));
        ASSERT_TRUE(post(firmwareRequest(name)));
        EXPECT_EQ(m_server->capabilityQueries(), queries) << "read once, with the authorisation";
        EXPECT_EQ(m_server->shown().constLast().body, QString::fromUtf8(c.body));
        EXPECT_EQ(m_server->shown().constLast().actions.isEmpty(), !c.actions);
    }
}

// Only the notification's own actions come back, once, with its user info; an action it never offered, another
// program's notification, a closed one and a signal from a peer that is not the server change nothing.
TEST_F(UserNotificationCenterTest, AnswersOnlyItsOwnNotificationsOfferedActions)
{
    QSignalSpy responses(m_centre.get(), &UserNotificationCenter::didReceiveResponse);
    const std::optional<uint> first = post(firmwareRequest(QStringLiteral("Desk")));
    const std::optional<uint> second = post(firmwareRequest(QStringLiteral("Shelf")));
    ASSERT_TRUE(first && second);

    // A peer posing as the server.
    QDBusConnection impostor = m_bus.connect(QStringLiteral("impostor"));
    QDBusMessage forged =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                   QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    forged << *first << QStringLiteral("default");
    impostor.send(forged);
    // The bus has passed the forged signal on before it answers the impostor's own question.
    impostor.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));
    m_server->invokeAction(*first, QStringLiteral("uninstall"));
    m_server->invokeAction(*first + 100, QStringLiteral("default"));
    m_server->close(*second);
    m_server->invokeAction(*second, QStringLiteral("default"));
    m_server->invokeAction(*first, QStringLiteral("update"));
    ASSERT_TRUE(waitUntil([&] { return !responses.isEmpty(); }));
    m_server->invokeAction(*first, QStringLiteral("update"));
    // Anything the bus still carries arrives before the server's answer to this.
    ASSERT_EQ(authorization(), UserNotificationCenter::AuthorizationStatus::authorized);

    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(responses.at(0).at(0).toString(), QStringLiteral("update"));
    EXPECT_EQ(responses.at(0).at(1).toMap(), (QVariantMap{{QStringLiteral("deviceUID"), QStringLiteral("SN-1")}}));
}

// The server's signal reaches the program by another way than its answer to Notify: an action on a notification the
// program does not know yet, while an answer is awaited, counts once the answer names the notification, once.
TEST_F(UserNotificationCenterTest, AnActionSignalledBeforeTheAnswerIsTakenOnceTheAnswerNamesIt)
{
    QSignalSpy responses(m_centre.get(), &UserNotificationCenter::didReceiveResponse);
    m_server->invokeOnShowing(QStringLiteral("update"));
    ASSERT_TRUE(post(firmwareRequest(QStringLiteral("Desk"))));
    ASSERT_TRUE(waitUntil([&] { return !responses.isEmpty(); }));
    EXPECT_EQ(responses.at(0).at(0).toString(), QStringLiteral("update"));
    EXPECT_EQ(responses.at(0).at(1).toMap(), (QVariantMap{{QStringLiteral("deviceUID"), QStringLiteral("SN-1")}}));

    m_server->invokeOnShowing({});
    // Anything the bus still carries arrives before the server's answer to this.
    ASSERT_EQ(authorization(), UserNotificationCenter::AuthorizationStatus::authorized);
    EXPECT_EQ(responses.size(), 1);
}

TEST_F(UserNotificationCenterTest, WithoutAServerNothingIsShownAndTheLogSaysSo)
{
    m_server.reset();
    LogCapture log;
    EXPECT_FALSE(post(firmwareRequest(QStringLiteral("Desk"))));
    EXPECT_EQ(log.count(QStringLiteral("no notification server answers")), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
