/*
 * Checks callWithEventLoop against a peer in the same process, over a real bus daemon. The peer
 * and the caller have separate connections, so a call goes out through the daemon and comes back
 * to an object living in the test's own thread. Its slot can run only while that thread processes
 * events, so an answer shows that the wait kept the event loop turning. One test covers an answer,
 * the other a call that reaches its time limit.
 */
#include "tests/support/dbus/EventLoopCall.h"
#include "tests/support/dbus/PrivateBus.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

const QString servicePath = QStringLiteral("/answerer");
const QString serviceInterface = QStringLiteral("test.Answerer");

// A peer that answers one method at once and keeps the other's callers waiting for good.
class Answerer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.Answerer")

public slots:
    QString echo(const QString& text) { return text; }
    void neverAnswer(const QDBusMessage& message)
    {
        // Without this, QtDBus would send an empty reply as soon as the slot returned, and the
        // caller would not run into its limit.
        message.setDelayedReply(true);
        m_unanswered.push_back(message);
    }

private:
    std::vector<QDBusMessage> m_unanswered;
};

class EventLoopCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_bus.isRunning()) {
            // Leaves SetUp at once, and the test body is not run, so a machine without the daemon
            // reports a skip and not a failure.
            GTEST_SKIP() << "no dbus-daemon to start";
        }
        m_service = m_bus.connect(QStringLiteral("service"));
        ASSERT_TRUE(m_service.registerObject(servicePath, &m_answerer, QDBusConnection::ExportAllSlots));
        m_caller = m_bus.connect(QStringLiteral("caller"));
    }

    QDBusMessage callToService(const QString& method, const QVariantList& arguments) const
    {
        // Addressed by the connection's unique name, as the service claims no well-known one.
        QDBusMessage message =
            QDBusMessage::createMethodCall(m_service.baseService(), servicePath, serviceInterface, method);
        message.setArguments(arguments);
        return message;
    }

    // Declared first and so destroyed last: the answerer goes while the daemon is still running.
    PrivateBus m_bus;
    Answerer m_answerer;
    QDBusConnection m_service{QString()};
    QDBusConnection m_caller{QString()};
};

TEST_F(EventLoopCallTest, ReturnsThePeersAnswer)
{
    const QDBusMessage reply =
        callWithEventLoop(m_caller, callToService(QStringLiteral("echo"), {QStringLiteral("hello")}), 10s);

    // An assertion, because an error reply may carry no arguments and constFirst() below needs at
    // least one.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().constFirst().toString(), QStringLiteral("hello"));
}

TEST_F(EventLoopCallTest, AnUnansweredCallEndsAtItsLimitWithAnErrorNamingIt)
{
    QElapsedTimer waited;
    waited.start();

    const QDBusMessage reply = callWithEventLoop(m_caller, callToService(QStringLiteral("neverAnswer"), {}), 200ms);

    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("test.Answerer.neverAnswer")))
        << reply.errorMessage().toStdString();
    // A bound against a hang, not a measure: without one the call would wait for good.
    EXPECT_LT(waited.elapsed(), 10000);
}

#include "EventLoopCallTest.moc"

} // namespace LUMIDOCK_UNITY_ID
} // namespace
