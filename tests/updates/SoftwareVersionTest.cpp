/*
 * Checks the sign that SoftwareVersion::compare returns, negative for an older first version,
 * positive for a newer one and zero for two spellings of one version, by running tables of pairs
 * in both argument orders.
 */
#include "updates/SoftwareVersion.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct VersionOrderCase {
    const char* older;
    const char* newer;
};

// Each pair in both directions: a comparison that only got one direction right would pass half of them.
TEST(SoftwareVersionTest, OrdersVersionsByTheirSegments)
{
    // Segments compare as numbers, so 1.9 comes before 1.10, while a letter suffix puts 1.0b1
    // before the plain 1.0. The numbers of the last pair do not fit into 64 bits, so converting
    // segments to a built-in integer would break it.
    const std::vector<VersionOrderCase> cases = {
        {"1.9", "1.10"},
        {"1.0", "1.0.1"},
        {"2", "10"},
        {"312", "1024"},
        {"1.0b1", "1.0"},
        {"1.0b1", "1.0b2"},
        {"1.0a", "1.0b"},
        {"1.0b9", "1.0.1"},
        {"1.0-rc1", "1.0"},
        {"0.9.99", "1.0"},
        {"99999999999999999999", "100000000000000000000"},
    };
    for (const VersionOrderCase& c : cases) {
        const QString older = QString::fromLatin1(c.older);
        const QString newer = QString::fromLatin1(c.newer);
        EXPECT_LT(SoftwareVersion::compare(older, newer), 0) << c.older << " before " << c.newer;
        EXPECT_GT(SoftwareVersion::compare(newer, older), 0) << c.newer << " after " << c.older;
    }
}

TEST(SoftwareVersionTest, SpellingsOfOneVersionAreEqual)
{
    // A missing trailing segment counts as 0, leading zeros drop out and a dash separates like a
    // dot.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1.2.3", "1.2.3"}, {"1.0", "1.0.0"}, {"1", "1.0"}, {"01.002", "1.2"}, {"1-2", "1.2"}, {"", ""},
    };
    for (const auto& [a, b] : cases) {
        EXPECT_EQ(SoftwareVersion::compare(QString::fromLatin1(a), QString::fromLatin1(b)), 0) << a << " = " << b;
        EXPECT_EQ(SoftwareVersion::compare(QString::fromLatin1(b), QString::fromLatin1(a)), 0) << b << " = " << a;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
