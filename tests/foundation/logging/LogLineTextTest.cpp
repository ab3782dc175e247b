/*
 * Checks that a message becomes a single bounded log line: control characters and line separators
 * turn into visible escapes, and text past the limit is replaced by a count.
 */
#include "foundation/logging/LogLineText.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The label becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct TextCase {
    const char* label;
    QString message;
    QString line;
};

class LogLineTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(LogLineTextTest, EscapesWhatCouldForgeALine)
{
    EXPECT_EQ(LogLineText::of(GetParam().message), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LogLineTextTest,
    testing::Values(TextCase{"plain", QStringLiteral("got 200 for GET /velbrin/lights ünïcode"),
                             QStringLiteral("got 200 for GET /velbrin/lights ünïcode")},
                    TextCase{"lineBreaks", QStringLiteral("Key\n2026-03-01 14:05:09 +0000 error forged\r\t"),
                             QStringLiteral("Key\\n2026-03-01 14:05:09 +0000 error forged\\r\\t")},
                    TextCase{"otherControls",
                             QStringLiteral("a") + QChar(0x1b) + QStringLiteral("[31m") + QChar(0x7f) + QChar(0x85) +
                                 QChar(0x2028),
                             QStringLiteral("a\\x1b[31m\\x7f\\x85\\u2028")},
                    TextCase{"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a\\x00b")}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

TEST(LogLineTextLengthTest, CutsLongLinesAndSaysHowMuchWasLeftOut)
{
    // The note comes on top of the limit, so a cut line is longer than maximumLength.
    const QString line = LogLineText::of(QString(LogLineText::maximumLength + 10, QLatin1Char('x')));
    EXPECT_EQ(line, QString(LogLineText::maximumLength, QLatin1Char('x')) + QStringLiteral("... (10 more characters)"));
    // A surrogate pair at the cut stays whole.
    const QString emoji = QString(3, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x92\xA1") + QStringLiteral("b");
    // The text has six UTF-16 units: three letters, two for the emoji and one for b. A cut at 4
    // would split the pair, so it moves back to 3 and leaves out 3.
    EXPECT_EQ(LogLineText::shortened(emoji, 4), QStringLiteral("aaa... (3 more characters)"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
