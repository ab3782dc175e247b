/*
 * Checks that light names recorded through one KnownLights object are recognised by a later one
 * working on the same stored defaults, and that the stored list stays ordered and limited.
 */
#include "devices/manager/KnownLights.h"
#include "tests/support/TestDefaultsStore.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// What one run records, the next one knows; the list keeps the most recently listed names, at most its cap.
TEST(KnownLightsTest, NamesListedInOneRunAreKnownInTheNextMostRecentFirst)
{
    TestDefaultsStore defaults;
    defaults.registerTable();
    {
        KnownLights firstRun(defaults.preferences());
        firstRun.recordListed(QStringLiteral("Lamp A"));
        firstRun.recordListed(QStringLiteral("Lamp B"));
        EXPECT_FALSE(firstRun.wasSeenBefore(QStringLiteral("Lamp A"))) << "only earlier runs count";
        // Recording a name again moves it to the front and doesn't store it twice, hence A before
        // B below.
        firstRun.recordListed(QStringLiteral("Lamp A"));
    }
    EXPECT_EQ(defaults.preferences().stringList(DefaultsKey::knownDeviceServices),
              (QStringList{QStringLiteral("Lamp A"), QStringLiteral("Lamp B")}));

    KnownLights secondRun(defaults.preferences());
    EXPECT_TRUE(secondRun.wasSeenBefore(QStringLiteral("Lamp B")));
    EXPECT_FALSE(secondRun.wasSeenBefore(QStringLiteral("Lamp C")));
    // Exactly as many new names as the list can hold, so both lamps are pushed out. Counting
    // starts at 0, which makes the newest name's number the cap minus one.
    for (qsizetype n = 0; n < KnownLights::maximumCount; ++n) {
        secondRun.recordListed(QStringLiteral("Flood %1").arg(n));
    }
    const QStringList stored = *defaults.preferences().stringList(DefaultsKey::knownDeviceServices);
    EXPECT_EQ(stored.size(), KnownLights::maximumCount);
    EXPECT_EQ(stored.first(), QStringLiteral("Flood %1").arg(KnownLights::maximumCount - 1));
    EXPECT_FALSE(stored.contains(QStringLiteral("Lamp B")));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
