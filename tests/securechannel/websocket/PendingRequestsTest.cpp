/*
 * Checks the table that matches replies to waiting requests by identifier and ends those that wait
 * too long. The fixture's add() registers a completion that writes its ending into m_endings,
 * reply() feeds a successful answer to the table, and advancing the manual clock fires the
 * timeouts, so no test waits in real time. Comparing the whole map afterwards also reveals
 * requests that ended although they should still be pending.
 */
#include "securechannel/websocket/PendingRequests.h"

#include "tests/support/LogCapture.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <map>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// How each request ended, by the name the test gave it: the body of its reply, or "timeout", or "error <code>".
class PendingRequestsTest : public ::testing::Test {
protected:
    void add(const QString& identifier, std::optional<RequestUrl> path = RequestUrl::lights,
             std::chrono::milliseconds timeout = 10s)
    {
        m_table.add(identifier, path, timeout,
                    [this, identifier](const std::optional<QByteArray>& data, const std::optional<HttpResponse>&,
                                       const std::optional<TransportError>& error) {
                        QString& ending = m_endings[identifier];
                        // A second ending is appended, so a request ended twice reads "three and
                        // again" and fails the comparison. This relies on the first ending not
                        // being empty, so replies in these tests need a body. A timeout also
                        // arrives as an error and is told apart by its key in userInfo, which is
                        // why that check comes before the plain error.
                        if (!ending.isEmpty()) {
                            ending += QStringLiteral(" and again");
                        } else if (error && error->userInfo.value(PendingRequests::timedOutKey()).toBool()) {
                            ending = QStringLiteral("timeout");
                        } else if (error) {
                            ending = QStringLiteral("error %1").arg(error->code);
                        } else {
                            ending = QString::fromUtf8(data.value_or(QByteArray()));
                        }
                    });
    }

    bool reply(const QString& identifier, const QByteArray& body)
    {
        return m_table.complete(identifier, body, HttpResponse{200, {}}, std::nullopt);
    }

    // Declared before the table, which is built with it; members are destroyed in reverse order,
    // so the clock outlives the table.
    ManualClock m_clock;
    PendingRequests m_table{m_clock};
    std::map<QString, QString> m_endings;
};

TEST_F(PendingRequestsTest, RepliesEndTheirOwnRequestsOnceInAnyOrder)
{
    LogCapture capture;
    add(QStringLiteral("1"));
    add(QStringLiteral("2"));
    add(QStringLiteral("3"));
    EXPECT_TRUE(reply(QStringLiteral("3"), "three"));
    EXPECT_TRUE(m_table.complete(QStringLiteral("1"), std::nullopt, std::nullopt,
                                 TransportError{QStringLiteral("JsonRpc"), -32000, QString(), {}}));
    // An identifier is forgotten once its request has ended, so this reply fares like the one for
    // the unknown "9"; together they account for the two log lines counted below.
    EXPECT_FALSE(reply(QStringLiteral("3"), "three again"));
    EXPECT_FALSE(reply(QStringLiteral("9"), "nobody's"));
    EXPECT_EQ(m_table.count(), 1U);
    // Their timeouts ended with them.
    m_clock.advance(1min);

    const std::map<QString, QString> expected{{QStringLiteral("1"), QStringLiteral("error -32000")},
                                              {QStringLiteral("2"), QStringLiteral("timeout")},
                                              {QStringLiteral("3"), QStringLiteral("three")}};
    EXPECT_EQ(m_endings, expected);
    EXPECT_EQ(capture.count(QStringLiteral("could not get completion handler for websocket response with id")), 2);
    EXPECT_EQ(m_table.count(), 0U);
}

TEST_F(PendingRequestsTest, EachRequestTimesOutOnItsOwnAndALateReplyEndsNothing)
{
    add(QStringLiteral("short"), RequestUrl::lights, 4s);
    m_clock.advance(1s);
    add(QStringLiteral("long"), RequestUrl::lights, 15s);

    // "short" is due at 4 s and "long", added at 1 s, at 16 s. The steps stop at 3.999 s, 4 s,
    // 15.999 s and 16 s, one millisecond before each deadline and right on it.
    m_clock.advance(2999ms);
    EXPECT_TRUE(m_endings.empty());
    m_clock.advance(1ms);
    EXPECT_EQ(m_endings[QStringLiteral("short")], QStringLiteral("timeout"));
    EXPECT_FALSE(reply(QStringLiteral("short"), "late"));

    m_clock.advance(11999ms);
    // Uses contains() because operator[] would insert an empty entry for "long".
    EXPECT_FALSE(m_endings.contains(QStringLiteral("long")));
    m_clock.advance(1ms);
    EXPECT_EQ(m_endings[QStringLiteral("long")], QStringLiteral("timeout"));
    EXPECT_EQ(m_endings[QStringLiteral("short")], QStringLiteral("timeout"));
}

// Firmware pieces name no request: while an update runs (from its prepare request until its execute request) a
// reply with an id nobody waits for ends the oldest pending piece, and only a piece.
TEST_F(PendingRequestsTest, RepliesWithoutAWaitingIdEndTheOldestFirmwarePieceDuringAnUpdate)
{
    LogCapture capture;
    add(QStringLiteral("early piece"), RequestUrl::firmwareUpdateData);
    EXPECT_FALSE(reply(QStringLiteral("x1"), "before the update"));

    add(QStringLiteral("prepare"), RequestUrl::firmwareUpdatePrepare);
    add(QStringLiteral("piece 1"), RequestUrl::firmwareUpdateData);
    add(QStringLiteral("piece 2"), RequestUrl::firmwareUpdateData);
    EXPECT_TRUE(reply(QStringLiteral("prepare"), "prepared"));
    // "prepare" was matched by its own id and used up no piece. The unknown ids now end the pieces
    // in the order they were added: x2 takes "early piece", although it was added before the
    // update, x3 takes "piece 1" and x4 "piece 2".
    EXPECT_TRUE(reply(QStringLiteral("x2"), "first"));
    EXPECT_TRUE(reply(QStringLiteral("x3"), "second"));
    EXPECT_TRUE(reply(QStringLiteral("x4"), "third"));
    EXPECT_FALSE(reply(QStringLiteral("x5"), "no piece left"));

    add(QStringLiteral("piece 3"), RequestUrl::firmwareUpdateData);
    add(QStringLiteral("execute"), RequestUrl::firmwareUpdateExecute);
    // "piece 3" is still pending, but the execute request has closed the window, so the unknown id
    // finds nothing. Both stay out of the expected map.
    EXPECT_FALSE(reply(QStringLiteral("x6"), "after the update"));

    const std::map<QString, QString> expected{{QStringLiteral("early piece"), QStringLiteral("first")},
                                              {QStringLiteral("prepare"), QStringLiteral("prepared")},
                                              {QStringLiteral("piece 1"), QStringLiteral("second")},
                                              {QStringLiteral("piece 2"), QStringLiteral("third")}};
    EXPECT_EQ(m_endings, expected);
    EXPECT_EQ(capture.count(QStringLiteral("will use completion handler for firmware update with id x2 for id "
                                           "early piece")),
              1);
}

// A completion may send the next request, or drop the connection and with it the table.
TEST_F(PendingRequestsTest, ACompletionMayAddRequestsOrDestroyTheTable)
{
    auto table = std::make_unique<PendingRequests>(m_clock);
    int ended = 0;
    table->add(QStringLiteral("first"), RequestUrl::lights, 10s, [&](const auto&, const auto&, const auto&) {
        ++ended;
        table->add(QStringLiteral("second"), RequestUrl::lights, 5s, [&](const auto&, const auto&, const auto&) {
            ++ended;
            // Destroys the table while its own timeout is being handled, so the table must not
            // touch its members after calling a completion.
            table.reset();
        });
    });
    table->add(QStringLiteral("dropped"), RequestUrl::lights, 20s,
               [&](const auto&, const auto&, const auto&) { ADD_FAILURE() << "a dropped request ended"; });
    EXPECT_TRUE(table->complete(QStringLiteral("first"), std::nullopt, HttpResponse{200, {}}, std::nullopt));
    EXPECT_EQ(table->count(), 2U);
    // "second" is due after 5 s and takes the table with it. The deadline of "dropped" at 20 s
    // lies within the same advance, so a timer that survived the table would run its completion
    // and fail the test.
    m_clock.advance(1min);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(table, nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
