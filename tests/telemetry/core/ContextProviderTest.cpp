/*
 * Checks how a ContextProvider gathers the properties sent along with events: the application's
 * own, then the device's once they are loaded, then a country code from a lookup over HTTP. The
 * fixture runs a small server on loopback, records each request and answers with a reply the test
 * can change. Lookups take their time from a manual clock, so the timeout is tested without
 * waiting for it in real time. A last test, without the fixture, checks which configured addresses
 * are accepted at all.
 */
#include "telemetry/core/ContextProvider.h"

#include "telemetry/core/CountryLookup.h"
#include "tests/support/lightsim/HttpConnection.h"
#include "tests/support/lightsim/HttpServer.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// A computer as the device context reads it from a made-up root folder.
DeviceContext someComputer()
{
    return DeviceContext::read(
        QStringLiteral("/nonexistent"),
        {QStringLiteral("6.1.0"), {1920, 1080, 1}, 4, QStringLiteral("de_CH"), QStringLiteral("Europe/Zurich")});
}

// An IP-to-country service on loopback that answers every request with the reply the test set, or not at all.
class ContextProviderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so test runs side by side do not collide;
        // serviceUrl() asks for the chosen port afterwards.
        ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QObject::connect(&server, &HttpServer::requestReceived, &server,
                         [this](const QPointer<HttpConnection>& connection, const HttpRequest& request) {
                             // Recorded before the reply is considered, so a test can see that a
                             // request arrived even when none is answered.
                             requests.append(request);
                             // The QPointer is null once the connection object is gone.
                             if (reply && connection) {
                                 connection->respond(*reply);
                             }
                         });
    }

    QUrl serviceUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())); }

    // Runs one lookup that the server answers to its end. The clock stands still: moved while the loopback reply
    // was on its way, it could pass the lookup's five-second timeout first on a slow machine.
    bool fetch(ContextProvider& provider, const std::optional<QUrl>& url)
    {
        // Tells that the callback ran, not that a country was found: a refused reply ends a lookup
        // as well, so callers check countryCode() themselves.
        bool done = false;
        provider.fetchCountryCode(lookup, url, [&done] { done = true; });
        return waitUntil([&done] { return done; });
    }

    HttpServer server;
    // Looked up at each request, so a test may replace it between lookups; without a value the
    // server stays silent.
    std::optional<LightHttpResponse> reply = LightHttpResponse{200, R"({"ip":"192.0.2.7","country":"DE"})"};
    QList<HttpRequest> requests;
    ManualClock clock;
    // Built with the clock, which therefore has to be declared above it.
    CountryLookup lookup{clock};
    // Gets the function rather than a finished context, so the device's properties are missing
    // until loadDeviceContext() is called.
    ContextProvider provider{QStringLiteral("com.velbrin.lumidock-mac"), std::nullopt, &someComputer};
};

TEST_F(ContextProviderTest, PropertiesGrowWithTheDeviceContextAndTheCountry)
{
    // The counts add up from 4 application properties, 19 of the device (23) and the country (24).
    EXPECT_EQ(provider.allProperties().size(), 4U);
    provider.loadDeviceContext();
    EXPECT_EQ(provider.allProperties().size(), 23U);

    ASSERT_TRUE(fetch(provider, serviceUrl()));
    const PropertyMap properties = provider.allProperties();
    EXPECT_EQ(properties.size(), 24U);
    EXPECT_EQ(properties.at(QStringLiteral("mp_country_code")), PropertyValue("DE"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().method, "GET");
    EXPECT_EQ(requests.first().path, QStringLiteral("/"));
}

// A reply gives a country only if its status is a success, its body is JSON and its country member
// is a text of exactly two letters from A to Z. Nothing is repaired on the way: "ch" is not put
// into upper case and "CHE" is not cut to "CH".
TEST_F(ContextProviderTest, OnlyTwoUpperCaseLettersFromASuccessfulReplyBecomeTheCountry)
{
    const struct {
        const char* name;
        int status;
        QByteArray body;
        std::optional<QString> country;
    } cases[] = {
        {"country among other members", 200, R"({"country":"CH","city":"Bern"})", QStringLiteral("CH")},
        {"lower case", 200, R"({"country":"ch"})", std::nullopt},
        {"three letters", 200, R"({"country":"CHE"})", std::nullopt},
        {"letters outside A to Z", 200, R"({"country":"Ä1"})", std::nullopt},
        {"markup", 200, R"({"country":"<b>"})", std::nullopt},
        {"not a text", 200, R"({"country":41})", std::nullopt},
        {"no country", 200, R"({"ip":"192.0.2.7"})", std::nullopt},
        {"not JSON", 200, "CH", std::nullopt},
        {"too many requests", 429, R"({"country":"CH"})", std::nullopt},
        {"server error", 500, R"({"country":"CH"})", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new provider for each row, so that a country found in an earlier row cannot show up in
        // a later one.
        ContextProvider fresh(QStringLiteral("p"), std::nullopt, &someComputer);
        reply = LightHttpResponse{entry.status, entry.body};
        ASSERT_TRUE(fetch(fresh, serviceUrl()));
        EXPECT_EQ(fresh.countryCode(), entry.country);
        // Without a country the key is left out altogether instead of carrying an empty value.
        EXPECT_EQ(fresh.allProperties().count(QStringLiteral("mp_country_code")), entry.country ? 1U : 0U);
    }
    // Exactly one request for each row: the shared lookup neither repeats a failed one, such as
    // the 429, nor answers from an earlier reply.
    EXPECT_EQ(requests.size(), std::size(cases));
}

TEST_F(ContextProviderTest, AServiceThatDoesNotAnswerIsGivenUpAfterFiveSecondsOnTheClock)
{
    reply.reset();
    bool done = false;
    const Clock::TimePoint start = clock.now();
    provider.fetchCountryCode(lookup, serviceUrl(), [&done] { done = true; });
    // The request has to be at the server before the clock moves, so that the time running out is
    // spent waiting for the answer.
    ASSERT_TRUE(waitUntil([&] { return requests.size() == 1; }));
    // The timeout is bracketed with 100 ms on either side: at 4900 ms the lookup must still be
    // open, and it must have ended by 5100 ms.
    advanceFor(clock, 4900ms);
    EXPECT_FALSE(done);
    ASSERT_TRUE(advanceUntil(clock, [&done] { return done; }));
    EXPECT_LE(clock.now() - start, 5100ms);
    EXPECT_EQ(provider.countryCode(), std::nullopt);
}

TEST_F(ContextProviderTest, WithoutAnAddressNoLookupIsMade)
{
    // The callback has to run even though nothing is asked, or a caller waiting for it would never
    // go on.
    ASSERT_TRUE(fetch(provider, std::nullopt));
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(provider.countryCode(), std::nullopt);
}

TEST(ContextProviderAddressTest, TheLookupAddressComesFromTheConfigurationAndPlainHttpOnlyOnLoopback)
{
    const struct {
        const char* value;
        bool used;
    } cases[] = {
        {nullptr, false},
        {"https://country.example.net/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://country.example.net/", false},
        {"ftp://country.example.net/", false},
        {"not an address", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.value ? entry.value : "unset");
        const std::optional<QUrl> url =
            ContextProvider::lookupUrl(entry.value ? std::optional(QString::fromLatin1(entry.value)) : std::nullopt);
        EXPECT_EQ(url.has_value(), entry.used);
        if (entry.used) {
            // An accepted address comes back as it was written, port and closing slash included.
            EXPECT_EQ(url->toString(), QString::fromLatin1(entry.value));
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
