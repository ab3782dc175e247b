#include "tests/support/telemetry/TestIdentityProvider.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(TestIdentityProvider, IsIdentifiedOnlyWhileAUserIdIsSet)
{
    TestIdentityProvider identity;
    EXPECT_EQ(identity.distinctId(), QStringLiteral("test-distinct-id"));
    EXPECT_EQ(identity.deviceId(), QStringLiteral("test-device-id"));
    EXPECT_FALSE(identity.isIdentified());

    identity.setMockUserId(QStringLiteral("user-1"));
    identity.setMockDeviceId(QStringLiteral("other-device"));
    EXPECT_TRUE(identity.isIdentified());
    EXPECT_EQ(identity.userId(), QStringLiteral("user-1"));
    EXPECT_EQ(identity.deviceId(), QStringLiteral("other-device"));

    identity.resetMockState();
    EXPECT_FALSE(identity.isIdentified());
    EXPECT_EQ(identity.deviceId(), QStringLiteral("test-device-id"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
