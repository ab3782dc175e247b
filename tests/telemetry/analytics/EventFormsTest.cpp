/*
 * Checks the forms an event takes between the application and the wire: enriched from layers of
 * properties, coded as JSON and read back, then serialised and signed for a request. The remaining
 * tests cover the super properties, the session attributes and the tracking address. Everything
 * runs directly on the test's thread, with no worker or server, and most results are compared with
 * literal values, so a changed key, rounding or coding shows up here. Only the super properties
 * touch the disk, in a temporary folder.
 */
#include "telemetry/analytics/EnrichedEvent.h"
#include "telemetry/analytics/HTTPTransport.h"
#include "telemetry/analytics/LedgerixSetup.h"
#include "telemetry/analytics/SessionAttributesManager.h"
#include "telemetry/analytics/SuperPropertiesManager.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/telemetry/analytics/AnalyticsTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(EnrichedEventTest, LaterLayersWinAndTheClientOwnsItsKeys)
{
    // The event is the last layer: its "c" of 3 beats the 2 given below. Its own "distinct_id" and
    // "$time" are there to lose against the client's values.
    const TestEvent event(QStringLiteral("changed"), {{QStringLiteral("c"), 3},
                                                      {QStringLiteral("distinct_id"), QStringLiteral("mine")},
                                                      {QStringLiteral("$time"), 1},
                                                      {QStringLiteral("$user_id"), QStringLiteral("kept")}});
    // "a" is in the first layer only and stays 1, while "b" is in both and ends as 2. The time is
    // negative because only there does cutting differ from rounding down, which would give -2.
    const EnrichedEvent enriched(event, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}},
                                 {{QStringLiteral("b"), 2}, {QStringLiteral("c"), 2}}, QStringLiteral("anon"),
                                 QStringLiteral("device"), std::nullopt, secondsSince1970(-0.0015));
    const PropertyMap& properties = enriched.properties;
    EXPECT_EQ(properties.at(QStringLiteral("a")), PropertyValue(1));
    EXPECT_EQ(properties.at(QStringLiteral("b")), PropertyValue(2));
    EXPECT_EQ(properties.at(QStringLiteral("c")), PropertyValue(3));
    EXPECT_EQ(properties.at(QStringLiteral("distinct_id")), PropertyValue("anon"));
    EXPECT_EQ(properties.at(QStringLiteral("$device_id")), PropertyValue("device"));
    // Without an identified user an earlier "$user_id" stays.
    EXPECT_EQ(properties.at(QStringLiteral("$user_id")), PropertyValue("kept"));
    // Cut toward zero: -1.5 ms is -1.
    EXPECT_EQ(properties.at(QStringLiteral("$time")), PropertyValue(-1));
    EXPECT_EQ(properties.at(QStringLiteral("$insert_id")), PropertyValue(enriched.insertId));
    // The match is anchored and accepts upper-case digits only, so braces around the id or
    // lower-case letters fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(enriched.insertId)
                    .hasMatch());
}

TEST(StoredEventTest, OnlyTheDistinctIdIsRequired)
{
    // With no properties at all, the message still names "distinct_id" alone: "$time" and
    // "$insert_id" are not demanded as properties, since the event has members for both.
    StoredEvent event{QStringLiteral("x"), {}, secondsSince1970(1.0), QStringLiteral("ID")};
    EXPECT_EQ(event.validate().errorDescription(), QStringLiteral("Missing required fields: distinct_id"));
    event.properties.insert_or_assign(QStringLiteral("distinct_id"), QStringLiteral("anon"));
    EXPECT_EQ(event.validate().errorDescription(), std::nullopt);
    EXPECT_EQ(StoredEvent::requiredField(QStringLiteral("$time")), StoredEvent::RequiredField::time);
    // The lookup takes the key exactly as sent, with its dollar sign.
    EXPECT_EQ(StoredEvent::requiredField(QStringLiteral("time")), std::nullopt);
}

TEST(StoredEventTest, TheCodedFormRoundTripsAndNeedsEveryMember)
{
    // A quarter second is exact in binary, so the comparison after the round trip loses nothing to
    // rounding.
    const StoredEvent event = storedEvent(QStringLiteral("lights_switched"), 1700000000.25,
                                          {{QStringLiteral("on"), true}, {QStringLiteral("count"), 3}});
    const Json coded = event.encoded();
    // The time as a coded date: seconds since 2001.
    EXPECT_DOUBLE_EQ(coded.at("timestamp").get<double>(), 1700000000.25 - 978307200.0);
    // Each value carries its type beside it, so an integer can be told from other numbers when
    // read back.
    EXPECT_EQ(coded.at("properties").at("count"), Json::parse(R"({"type":"int","value":3})"));
    // A member the decoder does not know is ignored rather than refused.
    Json withExtra = coded;
    withExtra["other"] = 1;
    EXPECT_EQ(StoredEvent::decoded(withExtra), event);

    // Each row spoils one member of an otherwise valid form, so a refusal can only come from that
    // member. A null replacement means the member is removed. In the last row the value is a bare
    // true, without the type and value pair that the coded form uses.
    const struct {
        const char* name;
        const char* member;
        Json replacement;
    } broken[] = {
        {"no insert id", "insertId", nullptr},
        {"no event name", "eventName", nullptr},
        {"no time", "timestamp", nullptr},
        {"no properties", "properties", nullptr},
        {"a numeric insert id", "insertId", 5},
        {"a time as text", "timestamp", "yesterday"},
        {"properties that are no coded map", "properties", Json::parse(R"({"on":true})")},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        Json changed = coded;
        if (c.replacement.is_null()) {
            changed.erase(c.member);
        } else {
            changed[c.member] = c.replacement;
        }
        QString error;
        // A refusal must also fill in the error text.
        EXPECT_EQ(StoredEvent::decoded(changed, &error), std::nullopt);
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(HTTPTransportFormTest, BodyIsCompactWithSortedKeysAndItsOwnIdAndTime)
{
    const StoredEvent event{
        QStringLiteral("x"), {{QStringLiteral("a"), 1.0 / 3.0}}, secondsSince1970(2.0), QStringLiteral("ID")};
    // Compared byte for byte because the signature covers the body: no spaces, "$" sorting before
    // letters, 1/3 rounded to 0.33 and 2 seconds written as 2000 milliseconds.
    EXPECT_EQ(HTTPTransport::serializeEvent(event),
              QByteArrayLiteral(R"({"event":"x","properties":{"$insert_id":"ID","$time":2000,"a":0.33}})"));
    // Here the properties already hold both keys, and they win over the event's members: 5 is
    // sent, not 2000.
    const StoredEvent ownValues{QStringLiteral("x"),
                                {{QStringLiteral("$time"), 5}, {QStringLiteral("$insert_id"), QStringLiteral("OWN")}},
                                secondsSince1970(2.0),
                                QStringLiteral("ID")};
    EXPECT_EQ(HTTPTransport::serializeEvent(ownValues),
              QByteArrayLiteral(R"({"event":"x","properties":{"$insert_id":"OWN","$time":5}})"));
}

TEST(HTTPTransportFormTest, SignatureIsHmacSha256OfBodyLineFeedAndTimestamp)
{
    ManualClock clock;
    const HTTPTransport transport(clock, QUrl(QStringLiteral("https://ingest.example/vldm/track")), "key", "Jefe",
                                  std::chrono::seconds(5));
    // Worked out with another implementation of HMAC-SHA256.
    EXPECT_EQ(transport.signature("what do ya want", "for nothing?"),
              QByteArrayLiteral("50ff9fd552ba6f7d7aea9a88e93f2ebee2870bf860cfd7a2b6cf2cbbed92a13e"));
    // The request's timestamp comes from the moment passed in, not from the event's own time of 1
    // second, and is written in UTC with whole seconds.
    const auto request = transport.request({QStringLiteral("x"), {}, secondsSince1970(1.0), QStringLiteral("ID")},
                                           std::chrono::system_clock::time_point(std::chrono::seconds(1740819907)));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->timestamp, QByteArrayLiteral("2025-03-01T09:05:07Z"));
}

TEST(SuperPropertiesTest, ChangesAreSavedWholeAndReadBackByTheNextStart)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QLatin1String(SuperPropertiesManager::fileName));
    {
        // The block ends this manager before the next one reads the file, so what is read back can
        // only come from the disk. A false result means that no error was reported. "a" goes from
        // 1 to 2, registerOnce leaves it at 2 because it is already set, and removing an absent
        // key is no error.
        SuperPropertiesManager manager(path);
        EXPECT_FALSE(manager.registerProperties({{QStringLiteral("a"), 1}}));
        EXPECT_FALSE(manager.registerProperties({{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}}));
        EXPECT_FALSE(manager.registerOnce(QStringLiteral("a"), QStringLiteral("ignored")));
        EXPECT_FALSE(manager.unregister(QStringLiteral("absent")));
    }
    SuperPropertiesManager next(path);
    EXPECT_FALSE(next.load());
    EXPECT_EQ(next.allProperties(), (PropertyMap{{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}}));
    next.clearAll();
    // Clearing removes the file itself instead of leaving an empty set behind.
    EXPECT_FALSE(QFile::exists(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    SuperPropertiesManager damaged(path);
    // A file that cannot be parsed is reported, and the manager is left with no properties.
    EXPECT_TRUE(damaged.load());
    EXPECT_TRUE(damaged.allProperties().empty());
}

TEST(SessionAttributesTest, IncrementMakesOrAddsToAnInteger)
{
    SessionAttributesManager attributes;
    attributes.increment(QStringLiteral("absent"), 5);
    attributes.set(QStringLiteral("three"), 3);
    attributes.increment(QStringLiteral("three"), -1);
    attributes.set(QStringLiteral("text"), QStringLiteral("x"));
    attributes.increment(QStringLiteral("text"), 2);
    attributes.set(QStringLiteral("large"), std::numeric_limits<qint64>::max());
    attributes.increment(QStringLiteral("large"), 1);
    // An absent key starts from 0 and becomes 5, and 3 with -1 becomes 2. Text is replaced by the
    // amount, 2. The largest 64-bit value stays where it is instead of wrapping round to a
    // negative number.
    EXPECT_EQ(attributes.allAttributes(), (PropertyMap{{QStringLiteral("absent"), 5},
                                                       {QStringLiteral("three"), 2},
                                                       {QStringLiteral("text"), 2},
                                                       {QStringLiteral("large"), std::numeric_limits<qint64>::max()}}));
    attributes.reset();
    EXPECT_TRUE(attributes.allAttributes().empty());
}

TEST(LedgerixSetupTest, TheTemplateTakesTheApplicationCodeAndMustBeSafe)
{
    // A template needs the placeholder exactly once, so none and two are both refused. Plain http
    // passes for the loopback address but not for another host, and other schemes are refused.
    const struct {
        const char* urlTemplate;
        const char* url; // nullptr: refused
    } cases[] = {{"https://ingest.example/%@/track", "https://ingest.example/vldm/track"},
                 {"http://127.0.0.1:8080/%@/track", "http://127.0.0.1:8080/vldm/track"},
                 {"http://ingest.example/%@/track", nullptr},
                 {"https://ingest.example/track", nullptr},
                 {"https://ingest.example/%@/%@", nullptr},
                 {"ftp://ingest.example/%@", nullptr}};
    for (const auto& testCase : cases) {
        const auto url = LedgerixSetup::trackingUrl(QLatin1String(testCase.urlTemplate), QStringLiteral("vldm"));
        if (testCase.url != nullptr) {
            // Must stop the test on failure, because std::get on the other alternative would
            // throw.
            ASSERT_TRUE(std::holds_alternative<QUrl>(url)) << testCase.urlTemplate;
            EXPECT_EQ(std::get<QUrl>(url), QUrl(QLatin1String(testCase.url)));
        } else {
            // A refusal comes back as text in place of the address.
            EXPECT_TRUE(std::holds_alternative<QString>(url)) << testCase.urlTemplate;
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
