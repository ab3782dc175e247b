#include "telemetry/crash/SentryDsn.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct Valid {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
    const char* projectId;
    const char* envelopeUrl;
};

TEST(SentryDsn, ReadsEveryPartOfAValidDsn)
{
    const Valid cases[] = {
        {"https://abc123@o1.ingest.example.org/42", "https", "o1.ingest.example.org", 443, "/", "42",
         "https://o1.ingest.example.org:443/api/42/envelope/"},
        {"https://abc123:secret@reports.example.org:8443/sentry/7", "https", "reports.example.org", 8443, "/sentry/",
         "7", "https://reports.example.org:8443/sentry/api/7/envelope/"},
        {"http://abc123@127.0.0.1:9000/3", "http", "127.0.0.1", 9000, "/", "3",
         "http://127.0.0.1:9000/api/3/envelope/"},
        {"http://abc123@localhost/3", "http", "localhost", 80, "/", "3", "http://localhost:80/api/3/envelope/"},
        {"http://abc123@[::1]:9000/3", "http", "::1", 9000, "/", "3", "http://[::1]:9000/api/3/envelope/"},
    };
    for (const Valid& c : cases) {
        const auto parsed = SentryDsn::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(std::holds_alternative<SentryDsn>(parsed))
            << c.text << ": " << std::get<QString>(parsed).toStdString();
        const SentryDsn& dsn = std::get<SentryDsn>(parsed);
        EXPECT_EQ(dsn.scheme(), QLatin1String(c.scheme)) << c.text;
        EXPECT_EQ(dsn.publicKey(), QLatin1String("abc123")) << c.text;
        EXPECT_EQ(dsn.host(), QLatin1String(c.host)) << c.text;
        EXPECT_EQ(dsn.port(), c.port) << c.text;
        EXPECT_EQ(dsn.path(), QLatin1String(c.path)) << c.text;
        EXPECT_EQ(dsn.projectId(), QLatin1String(c.projectId)) << c.text;
        EXPECT_EQ(dsn.envelopeUrl().toString(), QLatin1String(c.envelopeUrl)) << c.text;
    }
}

TEST(SentryDsn, RejectsWhatCannotBeSentTo)
{
    const char* const cases[] = {
        "",
        "not a url",
        "ftp://abc123@reports.example.org/42",
        "http://abc123@reports.example.org/42", // plain http off the machine
        "http://abc123@10.0.0.5/42",
        "https://reports.example.org/42",     // no public key
        "https://abc123@reports.example.org", // no project id
        "https://abc123@reports.example.org/",
        "https://abc123@/42",
        "https://abc123@reports.example.org/42?x=1",
        "https://abc123@reports.example.org:0/42",
        "https://abc123@reports.example.org:99999/42",
    };
    for (const char* text : cases) {
        const auto parsed = SentryDsn::parse(QString::fromLatin1(text));
        ASSERT_TRUE(std::holds_alternative<QString>(parsed)) << text;
        EXPECT_FALSE(std::get<QString>(parsed).isEmpty()) << text;
    }
}

TEST(SentryDsn, AuthHeaderCarriesThePublicKeyOnly)
{
    const auto parsed = SentryDsn::parse(QStringLiteral("https://pub:secret@reports.example.org/42"));
    ASSERT_TRUE(std::holds_alternative<SentryDsn>(parsed));
    const QString header = std::get<SentryDsn>(parsed).authHeader(QStringLiteral("lumidock/1.4.0"));
    EXPECT_EQ(header, QStringLiteral("Sentry sentry_version=7, sentry_client=lumidock/1.4.0, sentry_key=pub"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
