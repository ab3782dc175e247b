/*
 * Checks which context and note a TextContext looks a text up under, and that it gives the text
 * itself when no translation is installed. For the first part the fixture installs a translator
 * that answers with its own arguments, so the returned string shows the lookup that was made. The
 * table runs through the four combinations of a note on the context and a note on the text.
 */
#include "ui/kit/TextContext.h"

#include "tests/support/QStringPrinting.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Answers every text with what it was asked: the context, the text and the note, so that a test reads which
// context and note a translation was looked up under.
class EchoTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int /*n*/) const override
    {
        // A null note prints as "-", which keeps it apart from an empty one. The arg() call with
        // several arguments fills the markers in one pass, so a "%" in a text is not expanded
        // again.
        return QStringLiteral("%1|%2|%3")
            .arg(QLatin1String(context), QLatin1String(sourceText),
                 disambiguation != nullptr ? QLatin1String(disambiguation) : QLatin1String("-"));
    }
    // A QTranslator without a loaded file counts as empty by default; this one has no file but
    // does answer.
    bool isEmpty() const override { return false; }
};

struct LookupCase {
    const char* contextNote;
    const char* textNote;
    const char* lookedUp;
};

class TextContextTest : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override { QCoreApplication::installTranslator(&m_translator); }
    // Removed after each case, so that the test without translation gets the source text back and
    // not an echo.
    void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

private:
    EchoTranslator m_translator;
};

TEST_P(TextContextTest, LooksTheTextUpUnderItsContextAndTheNearestNote)
{
    const LookupCase& lookup = GetParam();
    const TextContext text{"SetupPages", lookup.contextNote};
    EXPECT_EQ(text("Try Again", lookup.textNote), QString::fromLatin1(lookup.lookedUp));
}

INSTANTIATE_TEST_SUITE_P(Notes, TextContextTest,
                         ::testing::Values(LookupCase{nullptr, nullptr, "SetupPages|Try Again|-"},
                                           LookupCase{"set-up button", nullptr, "SetupPages|Try Again|set-up button"},
                                           LookupCase{nullptr, "error page", "SetupPages|Try Again|error page"},
                                           LookupCase{"set-up button", "error page",
                                                      "SetupPages|Try Again|error page"}));

TEST(TextContextWithoutTranslation, GivesTheTextItself)
{
    constexpr TextContext text{"SetupPages", "set-up button"};
    EXPECT_EQ(text("Try Again"), QStringLiteral("Try Again"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
