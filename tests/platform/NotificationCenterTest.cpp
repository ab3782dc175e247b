/*
 * Registers observers with a notification center, posts to it and compares what the handlers
 * heard. An observer is chosen by name and, if it gave one, by sender; its observation ends by
 * token, or when its context or sender object dies. Most tests share the fixture's center and its
 * list of heard entries, whose order is part of what is checked. The later tests cover how long
 * handlers are kept and what happens when the list of observers changes in the middle of a post.
 */
#include "platform/NotificationCenter.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Records which observers heard what, in order.
class NotificationCenterTest : public ::testing::Test {
protected:
    // The returned handler holds the fixture's pointer and appends "observer:name", so one list
    // shows both who was called and in which order.
    NotificationCenter::Handler recorder(const QString& observer)
    {
        return [this, observer](const NotificationCenter::Notification& notification) {
            heard.append(observer + QLatin1Char(':') + notification.name);
        };
    }

    NotificationCenter center;
    QStringList heard;
};

TEST_F(NotificationCenterTest, DeliversByNameAndSender)
{
    QObject light;
    QObject manager;
    center.addObserver(QStringLiteral("deviceSettingsChanged"), nullptr, nullptr, recorder(QStringLiteral("any")));
    center.addObserver(QStringLiteral("deviceSettingsChanged"), &manager, nullptr, recorder(QStringLiteral("manager")));
    center.addObserver(QStringLiteral("deviceDidConnect"), &light, nullptr, recorder(QStringLiteral("light")));

    // A null sender at registration matches every post of that name, while a null sender in a post
    // matches just the observers that asked for none. The manager's post is therefore heard by
    // "any" and then "manager", in order of registration, but the post without a sender by "any"
    // alone.
    const struct {
        const char* name;
        QObject* sender;
        QStringList expected;
    } cases[] = {
        {"deviceSettingsChanged",
         &manager,
         {QStringLiteral("any:deviceSettingsChanged"), QStringLiteral("manager:deviceSettingsChanged")}},
        {"deviceSettingsChanged", &light, {QStringLiteral("any:deviceSettingsChanged")}},
        {"deviceSettingsChanged", nullptr, {QStringLiteral("any:deviceSettingsChanged")}},
        {"deviceDidConnect", &light, {QStringLiteral("light:deviceDidConnect")}},
        {"deviceDidConnect", &manager, {}},
        {"deviceDidDisconnect", &light, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        heard.clear();
        center.post(QString::fromLatin1(row.name), row.sender);
        EXPECT_EQ(heard, row.expected);
    }
}

TEST_F(NotificationCenterTest, HandlerReceivesSenderAndUserInfo)
{
    QObject manager;
    QObject light;
    // Holds a copy of the notification, so its fields can be checked after the post has returned.
    NotificationCenter::Notification received;
    center.addObserver(QStringLiteral("deviceDidRename"), nullptr, nullptr,
                       [&](const NotificationCenter::Notification& notification) { received = notification; });
    center.post(QStringLiteral("deviceDidRename"), &manager,
                {{QStringLiteral("device"), QVariant::fromValue<QObject*>(&light)}});

    EXPECT_EQ(received.name, QStringLiteral("deviceDidRename"));
    EXPECT_EQ(received.object, &manager);
    ASSERT_EQ(received.userInfo.size(), 1);
    EXPECT_EQ(qvariant_cast<QObject*>(received.userInfo.value(QStringLiteral("device"))), &light);
}

TEST_F(NotificationCenterTest, ObservationEndsWithTokenContextOrSender)
{
    const QString name = QStringLiteral("lightsDidSwitch");
    auto context = std::make_unique<QObject>();
    auto sender = std::make_unique<QObject>();
    // The handlers hold this; a removed observation must let go of its handler at once.
    const auto captured = std::make_shared<int>(0);
    const auto holding = [captured](const NotificationCenter::Notification&) { ++*captured; };
    // The baseline is two: the variable itself and the copy inside the lambda. Each handler the
    // center keeps adds one more, so the difference from this number counts the handlers still
    // held.
    const long outsideTheCentre = captured.use_count();

    const int byToken = center.addObserver(name, nullptr, nullptr, holding);
    center.addObserver(name, nullptr, context.get(), holding);
    center.addObserver(name, sender.get(), nullptr, holding);
    // Reaches all three observers: two accept any sender, and the third asked for this one.
    center.post(name, sender.get());
    EXPECT_EQ(*captured, 3);

    // The steps build on each other and must stay in this order. Three handlers are held at the
    // start; the token takes that to 2, repeated and unknown tokens leave it there, the dead
    // context takes it to 1 and the dead sender to 0.
    const struct {
        const char* what;
        std::function<void()> end;
        long handlersLeft;
    } steps[] = {
        {"token", [&] { center.removeObserver(byToken); }, 2},
        {"token again", [&] { center.removeObserver(byToken); }, 2},
        {"unknown token", [&] { center.removeObserver(12345); }, 2},
        {"context", [&] { context.reset(); }, 1},
        {"sender", [&] { sender.reset(); }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.end();
        EXPECT_EQ(captured.use_count() - outsideTheCentre, step.handlersLeft);
    }
    center.post(name);
    EXPECT_EQ(*captured, 3);
}

TEST_F(NotificationCenterTest, TokensAreDistinctAndPositive)
{
    const int first = center.addObserver(QStringLiteral("a"), nullptr, nullptr, recorder(QStringLiteral("1")));
    // Removed before the next registration, so that a token handed out again would show. With
    // reuse, a stale token could end somebody else's observation.
    center.removeObserver(first);
    const int second = center.addObserver(QStringLiteral("a"), nullptr, nullptr, recorder(QStringLiteral("2")));
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
}

// Observers that change the observer list while a post is under way.
TEST_F(NotificationCenterTest, HandlersMayAddAndRemoveObserversDuringAPost)
{
    const QString name = QStringLiteral("deviceConfigurationChanged");
    auto laterContext = std::make_unique<QObject>();
    // Both tokens are captured by reference because they are known only once addObserver has
    // returned. They must be set before the post.
    int removedLater = 0;
    int self = 0;

    self = center.addObserver(name, nullptr, nullptr, [&](const NotificationCenter::Notification& notification) {
        heard.append(QStringLiteral("first:") + notification.name);
        // The handler goes on using its captures after removing itself, so the center has to keep
        // a running handler alive until it returns.
        center.removeObserver(self);
        center.removeObserver(removedLater);
        laterContext.reset();
        center.addObserver(name, nullptr, nullptr, recorder(QStringLiteral("added")));
    });
    center.addObserver(name, nullptr, nullptr, [&](const NotificationCenter::Notification&) {
        heard.append(QStringLiteral("second:nested"));
        // A post from inside a handler is delivered in full before the outer one moves on, which
        // puts "nested:nested" ahead of "last".
        center.post(QStringLiteral("nested"));
    });
    removedLater = center.addObserver(name, nullptr, nullptr, recorder(QStringLiteral("removed")));
    center.addObserver(name, nullptr, laterContext.get(), recorder(QStringLiteral("contextDied")));
    center.addObserver(QStringLiteral("nested"), nullptr, nullptr, recorder(QStringLiteral("nested")));
    center.addObserver(name, nullptr, nullptr, recorder(QStringLiteral("last")));

    center.post(name);
    // The observers "removed" and "contextDied" were registered when the post began, yet are
    // skipped because the first handler ended them before their turn. The one it added has to wait
    // for the next post.
    EXPECT_EQ(heard, QStringList({QStringLiteral("first:deviceConfigurationChanged"), QStringLiteral("second:nested"),
                                  QStringLiteral("nested:nested"), QStringLiteral("last:deviceConfigurationChanged")}));

    heard.clear();
    center.post(name);
    // The first handler is gone, so nothing more is added, and "added" comes last as the newest
    // registration.
    EXPECT_EQ(heard, QStringList({QStringLiteral("second:nested"), QStringLiteral("nested:nested"),
                                  QStringLiteral("last:deviceConfigurationChanged"),
                                  QStringLiteral("added:deviceConfigurationChanged")}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
