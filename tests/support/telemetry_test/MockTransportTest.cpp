#include "tests/support/telemetry/MockTransport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(MockTransportTest, LogsEachEventReadablyAndKeepsTheBatches)
{
    EXPECT_EQ(MockTransport::propertiesBlock({{QStringLiteral("b"), 1}, {QStringLiteral("a"), QStringLiteral("x")}},
                                             QStringLiteral("  ")),
              QStringLiteral("  a: \"x\"\n  b: 1"));
    LogCapture log;
    MockTransport transport;
    const StoredEvent first{
        QStringLiteral("first"), {}, PropertyValue::Date(std::chrono::seconds(1)), StoredEvent::newInsertId()};
    const StoredEvent second{
        QStringLiteral("second"), {}, PropertyValue::Date(std::chrono::seconds(2)), QStringLiteral("SHORT")};
    EXPECT_FALSE(transport.send({first, second}, [] { return false; }));
    EXPECT_EQ(transport.sentEvents(), (std::vector<StoredEvent>{first, second}));
    EXPECT_EQ(log.count(QStringLiteral("\U0001F194 ") + first.insertId.left(8) + QStringLiteral("...")), 1);
    EXPECT_EQ(log.count(QStringLiteral("\U0001F4CA second\n\n")), 1);
    transport.reset();
    EXPECT_TRUE(transport.sentEvents().empty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
