/*
 * Checks the step from decrypted JSON to usable keys, without files or passwords. Text that isn't
 * an object, or a key whose value isn't a text, is refused by fromJson with a message. A key that
 * is absent or empty still parses and turns into signingKeyNotFound only when key() asks for it,
 * so one service can work without the other.
 */
#include "scenes/ai/AICredentials.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using KeyResult = std::variant<QString, ArtificialIntelligenceConnectorError>;

const KeyResult notFound = ArtificialIntelligenceConnectorError::signingKeyNotFound();

TEST(AICredentialsTest, ReadsTheKeysOfBothServices)
{
    struct {
        const char* json;
        KeyResult production;
        // What key(true) returns, while production is key(false). An empty text counts as no key:
        // the row with "signingKey":"" expects notFound for production and still "s" for staging.
        KeyResult staging;
    } const cases[] = {
        {R"({"signingKey":"p-key","signingKeyStaging":"s-key"})", QStringLiteral("p-key"), QStringLiteral("s-key")},
        {R"({"signingKey":"p-key","other":"ignored"})", QStringLiteral("p-key"), notFound},
        {R"({"signingKeyStaging":"s-key"})", notFound, QStringLiteral("s-key")},
        {R"({"signingKey":"","signingKeyStaging":"s"})", notFound, QStringLiteral("s")},
        {R"({})", notFound, notFound},
    };
    for (const auto& c : cases) {
        const std::optional<AICredentials> credentials = AICredentials::fromJson(QByteArray(c.json));
        ASSERT_TRUE(credentials) << c.json;
        EXPECT_EQ(credentials->key(false), c.production) << c.json;
        EXPECT_EQ(credentials->key(true), c.staging) << c.json;
    }
}

TEST(AICredentialsTest, RefusesAnythingButAnObjectOfTexts)
{
    struct {
        QByteArray plaintext;
        // Null where only some non-empty message is required, as for the invalid UTF-8 byte \xff
        // or text that isn't JSON.
        const char* error;
    } const cases[] = {
        {R"({"signingKey":"p","signingKeyStaging":7})", "the value of \"signingKeyStaging\" is not a text"},
        {R"({"signingKey":null})", "the value of \"signingKey\" is not a text"},
        {R"(["signingKey","p"])", "not a JSON object"},
        {R"("p")", "not a JSON object"},
        {"{\"signingKey\":\"\xff\"}", nullptr},
        {"not json", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(AICredentials::fromJson(c.plaintext, &error)) << c.plaintext.toStdString();
        EXPECT_FALSE(error.isEmpty());
        if (c.error != nullptr) {
            EXPECT_EQ(error, QLatin1String(c.error));
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
