#include "bluetooth/records/SecretBytes.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(SecretBytes, AppendsWithinItsRoomAndWipesToNothing)
{
    SecretBytes secret(6);
    secret.append(QByteArrayView("abc"));
    secret.append('d');
    EXPECT_EQ(secret.view(), QByteArrayView("abcd"));
    const char* const buffer = secret.view().data();
    secret.append(QByteArrayView("ef"));
    // Filling the reserved room never moved the bytes, so no copy was left behind.
    EXPECT_EQ(secret.view().data(), buffer);
    secret.wipe();
    EXPECT_TRUE(secret.isEmpty());
}

TEST(SecretBytes, AppendingBeyondTheRoomIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SecretBytes secret(2);
            secret.append(QByteArrayView("abc"));
        },
        "beyond the reserved room");
}

TEST(SecretBytes, MovingTakesTheBufferAndWipesTheTarget)
{
    SecretBytes first = SecretBytes::utf8(u"pä");
    EXPECT_EQ(first.view(), QByteArrayView("p\xC3\xA4"));
    const char* const buffer = first.view().data();
    SecretBytes second(std::move(first));
    EXPECT_EQ(second.view().data(), buffer);
    EXPECT_TRUE(first.isEmpty()); // NOLINT(bugprone-use-after-move): the source is emptied

    SecretBytes third = SecretBytes::utf8(u"old");
    third = std::move(second);
    EXPECT_EQ(third.view(), QByteArrayView("p\xC3\xA4"));
}

// A text whose characters another holder shares gets its own copy wiped; the other holder's copy is its own to wipe,
// and must not turn into zeros under it (the text field that still shows the password, say).
TEST(SecretBytes, WipeTextLeavesAnotherHoldersCopyIntact)
{
    QString held = QString::fromUtf8("hunter22");
    QString shared = held;
    wipeText(held);
    EXPECT_TRUE(held.isEmpty());
    EXPECT_EQ(shared, QString::fromUtf8("hunter22"));

    // A literal lives in read-only memory; wiping it must copy, not write there.
    QString literal = QStringLiteral("literal");
    wipeText(literal);
    EXPECT_TRUE(literal.isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
