/*
 * Checks a text validator that refuses control and format characters, first by calling it directly
 * and then through a line edit. The direct cases compare the verdict with the log, which must name
 * the length and position of the refused character but not the text itself. The static conversions
 * are checked separately: they hand strings through unchanged and give no text for other values.
 */
#include "ui/presentation/JSONStringFormatter.h"
#include "tests/support/LogCapture.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct EditCase {
    const char16_t* text;
    // The index of the first refused character in UTF-16 units, or no value when the text is
    // acceptable.
    std::optional<qsizetype> refusedAt;
};

class JSONStringFormatterEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(JSONStringFormatterEditTest, RefusesControlAndFormatCharactersAndLogsWhere)
{
    const EditCase& each = GetParam();
    QString text = QString::fromUtf16(each.text);
    int position = 0;
    const LogCapture log;
    const JSONStringFormatter formatter;
    EXPECT_EQ(formatter.validate(text, position), each.refusedAt ? QValidator::Invalid : QValidator::Acceptable);
    // QValidator takes the text by non-const reference and could rewrite it; this one must only
    // judge.
    EXPECT_EQ(text, QString::fromUtf16(each.text));
    // Flushed before counting, so that a line still pending is not missed.
    Logger::flush();
    // For "ab\ncd" the line says length 5 at 2. An accepted text gives -1 here, a line that must
    // not occur.
    const QString line = QStringLiteral("wrong character entered in string of length %1 at %2")
                             .arg(QString::number(text.size()), QString::number(each.refusedAt.value_or(-1)));
    EXPECT_EQ(log.count(line), each.refusedAt ? 1 : 0);
    // What the user typed never reaches the log, refused or not.
    if (!text.isEmpty()) {
        EXPECT_EQ(log.count(text), 0);
    }
}

// Characters beyond the basic plane take two units: the emoji fills 0 and 1 and x is 2, so the
// delete character is refused at 3.
INSTANTIATE_TEST_SUITE_P(Cases, JSONStringFormatterEditTest,
                         ::testing::Values(EditCase{u"abc", std::nullopt}, EditCase{u"", std::nullopt},
                                           EditCase{u"say \"hi\" \\ now", std::nullopt},
                                           EditCase{u"Caf\u00e9 \U0001F600", std::nullopt}, EditCase{u"ab\ncd", 2},
                                           EditCase{u"\tstart", 0}, EditCase{u"a\r", 1}, EditCase{u"join\u200Ded", 4},
                                           EditCase{u"\U0001F600x\u007F", 3},
                                           // A format character beyond the basic plane (a language tag).
                                           EditCase{u"tag\U000E0001", 3}));

TEST(JSONStringFormatterTest, TextsPassUnchangedAndOtherValuesShowNothing)
{
    EXPECT_EQ(JSONStringFormatter::stringFor(QStringLiteral("a\"b")), QStringLiteral("a\"b"));
    EXPECT_EQ(JSONStringFormatter::stringFor(42), std::nullopt);
    EXPECT_EQ(JSONStringFormatter::stringFor(QVariant()), std::nullopt);
    EXPECT_EQ(JSONStringFormatter::objectValue(QStringLiteral(" x ")), QStringLiteral(" x "));
}

TEST(JSONStringFormatterTest, AFieldKeepsItsTextWhenAnEditWouldAddAControlCharacter)
{
    QLineEdit field;
    // QLineEdit does not take ownership of a validator; the parent given here deletes it with the
    // field.
    field.setValidator(new JSONStringFormatter(&field));
    QTest::keyClicks(&field, QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Tab);
    // The edit is refused as a whole, so neither c nor d gets in, and the field still accepts the
    // e typed next.
    field.insert(QStringLiteral("c\nd"));
    QTest::keyClicks(&field, QStringLiteral("e"));
    EXPECT_EQ(field.text(), QStringLiteral("abe"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
