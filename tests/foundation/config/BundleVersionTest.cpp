#include "foundation/config/BundleVersion.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The update feed compares its items with the build number: a number taken from anything but the version (the
// history of a checkout, absent from a source archive) makes a build find its own release newer than itself.
TEST(BundleVersionTest, TheBuildNumberFollowsFromTheVersionAlone)
{
    const QStringList parts = BundleVersion::shortVersion().split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 3) << BundleVersion::shortVersion().toStdString();
    qint64 expected = 0;
    for (const QString& part : parts) {
        bool number = false;
        const qint64 value = part.toLongLong(&number);
        ASSERT_TRUE(number && value >= 0 && value < 1000) << part.toStdString();
        expected = expected * 1000 + value;
    }
    EXPECT_EQ(BundleVersion::buildNumber(), expected);
    EXPECT_EQ(BundleVersion::versionString(),
              QStringLiteral("%1 (%2)").arg(BundleVersion::shortVersion()).arg(expected));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
