/*
 * Checks that txtRecordValue finds one key in a DNS-SD style TXT record and turns its value into
 * text. The helper record() builds well-formed data, and damaged data is made by appending raw
 * bytes to it. Results are compared as optionals, so an empty value and a missing one stay apart.
 */
#include "foundation/requests/TxtRecord.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The wire form: each entry behind its one-byte length.
QByteArray record(std::initializer_list<QByteArray> entries)
{
    QByteArray data;
    for (const QByteArray& entry : entries) {
        // The length has to fit one byte, so an entry may be at most 255 bytes long.
        data.append(static_cast<char>(entry.size()));
        data.append(entry);
    }
    return data;
}

TEST(TxtRecordTest, ReadsOneKeysValue)
{
    const QByteArray typical = record({"md=Vantor Rix", "id=3C6A9D11AABB", "dt=200"});
    // The length 5 counts the three characters of "dt=" and two raw bytes. C3 opens a two-byte
    // UTF-8 sequence that 28 cannot continue.
    const QByteArray brokenUtf8 = record({QByteArray("dt=\xC3\x28", 5), "md=X"});
    // The first entry for a key decides even when it has no value: "dt" followed by "dt=5" gives
    // nullopt, not 5. In the truncated rows the length byte announces 9 bytes but only 3 follow,
    // so reading ends there and earlier entries stay valid.
    const struct {
        const char* what;
        QByteArray data;
        const char* key;
        std::optional<QString> expected;
    } cases[] = {
        {"typical", typical, "dt", QStringLiteral("200")},
        {"typical", typical, "md", QStringLiteral("Vantor Rix")},
        {"keys ignore case", typical, "DT", QStringLiteral("200")},
        {"missing key", typical, "xx", std::nullopt},
        {"no record", QByteArray(), "dt", std::nullopt},
        {"invalid UTF-8", brokenUtf8, "dt", std::nullopt},
        {"other keys unaffected", brokenUtf8, "md", QStringLiteral("X")},
        {"first occurrence wins", record({"dt=1", "dt=2"}), "dt", QStringLiteral("1")},
        {"value may hold =", record({"id=a=b"}), "id", QStringLiteral("a=b")},
        {"empty value", record({"dt="}), "dt", QString(QLatin1String(""))},
        {"key without value", record({"dt", "dt=5"}), "dt", std::nullopt},
        {"UTF-8 value", record({"md=Lumière"}), "md", QStringLiteral("Lumière")},
        {"empty and keyless entries skipped", record({"", "=5", "dt=7"}), "dt", QStringLiteral("7")},
        {"truncated entry ends the record", record({"dt=7"}) + QByteArray("\x09md=", 4), "dt", QStringLiteral("7")},
        {"truncated entry not read", record({"dt=7"}) + QByteArray("\x09md=", 4), "md", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(txtRecordValue(c.data, QLatin1String(c.key)), c.expected) << c.what;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
