#include "telemetry/crash/SentryEnvelope.h"
#include "foundation/json/JsonCoding.h"
#include "telemetry/crash/SentryEvent.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using std::chrono::milliseconds;

const std::chrono::system_clock::time_point eventTime{milliseconds(1'700'000'000'250)};
const std::chrono::system_clock::time_point sentAt{milliseconds(1'700'000'005'000)};

SentryEvent fullEvent()
{
    SentryEvent event;
    event.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    event.timestamp = eventTime;
    event.level = ErrorLevel::fatal;
    event.message = QStringLiteral("Lampe hängt");
    event.exception = SentryException{QStringLiteral("TrackingError"), QStringLiteral("transport failed")};
    event.logger = QStringLiteral("lumidock");
    event.environment = QStringLiteral("production");
    event.release = QStringLiteral("lumidock@1.4.0");
    event.userId = QStringLiteral("device-hash");
    event.tags = {{QStringLiteral("serial"), QStringLiteral("CW12")}};
    event.extra = {{QStringLiteral("attempts"), 3}, {QStringLiteral("hosts"), QStringList{QStringLiteral("a")}}};
    event.contexts = {{QStringLiteral("os"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Debian")}}}};
    event.breadcrumbs = {
        Breadcrumb{QStringLiteral("started"), QStringLiteral("lumidock"), ErrorLevel::info, eventTime, {}},
        Breadcrumb{QStringLiteral("lost"),
                   QStringLiteral("lumidock"),
                   ErrorLevel::error,
                   eventTime,
                   {{QStringLiteral("category"), QStringLiteral("network")}}},
    };
    event.attachments = {SentryAttachment{QByteArray("line one\nline two\0end", 21), QStringLiteral("state.txt"),
                                          QStringLiteral("text/plain")}};
    return event;
}

// Reads the envelope back the way the service does: a header line, then item headers whose length says how many
// bytes of payload follow.
struct ReadEnvelope {
    Json header;
    std::vector<std::pair<Json, QByteArray>> items;
};

ReadEnvelope readEnvelope(const QByteArray& bytes)
{
    ReadEnvelope read;
    qsizetype position = bytes.indexOf('\n');
    read.header = *JsonCoding::parse(bytes.left(position));
    ++position;
    while (position < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', position);
        Json itemHeader = *JsonCoding::parse(bytes.mid(position, end - position));
        const qsizetype length = itemHeader.at("length").get<qsizetype>();
        read.items.emplace_back(itemHeader, bytes.mid(end + 1, length));
        position = end + 1 + length;
        EXPECT_EQ(bytes.mid(position, 1), QByteArray("\n"));
        ++position;
    }
    return read;
}

TEST(SentryEnvelope, CarriesTheEventAndItsAttachmentsWithByteLengths)
{
    const ReadEnvelope read = readEnvelope(SentryEnvelope::build(fullEvent(), sentAt));

    EXPECT_EQ(read.header,
              (Json{{"event_id", "0123456789abcdef0123456789abcdef"}, {"sent_at", "2023-11-14T22:13:25.000Z"}}));
    ASSERT_EQ(read.items.size(), 2U);
    EXPECT_EQ(read.items[0].first.at("type"), "event");
    EXPECT_EQ(read.items[0].second, SentryEnvelope::eventJson(fullEvent()));
    EXPECT_EQ(
        read.items[1].first,
        (Json{{"type", "attachment"}, {"length", 21}, {"filename", "state.txt"}, {"content_type", "text/plain"}}));
    EXPECT_EQ(read.items[1].second, QByteArray("line one\nline two\0end", 21));
}

TEST(SentryEnvelope, EventJsonHoldsUserTagsContextsAndBreadcrumbs)
{
    const Json event = *JsonCoding::parse(SentryEnvelope::eventJson(fullEvent()));

    const Json expected = Json::parse(R"({
        "event_id": "0123456789abcdef0123456789abcdef",
        "timestamp": "2023-11-14T22:13:20.250Z",
        "platform": "native",
        "level": "fatal",
        "message": {"formatted": "Lampe hängt"},
        "exception": {"values": [{"type": "TrackingError", "value": "transport failed"}]},
        "logger": "lumidock",
        "environment": "production",
        "release": "lumidock@1.4.0",
        "user": {"id": "device-hash"},
        "tags": {"serial": "CW12"},
        "extra": {"attempts": 3, "hosts": ["a"]},
        "contexts": {"os": {"name": "Debian"}},
        "breadcrumbs": {"values": [
            {"timestamp": "2023-11-14T22:13:20.250Z", "message": "started", "category": "lumidock", "level": "info"},
            {"timestamp": "2023-11-14T22:13:20.250Z", "message": "lost", "category": "lumidock", "level": "error",
             "data": {"category": "network"}}
        ]}
    })");
    EXPECT_EQ(event, expected) << event.dump(2);
}

TEST(SentryEnvelope, LeavesOutWhatTheEventDoesNotHave)
{
    SentryEvent event;
    event.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    event.timestamp = eventTime;
    event.level = ErrorLevel::warning;

    const Json json = *JsonCoding::parse(SentryEnvelope::eventJson(event));
    EXPECT_EQ(json, (Json{{"event_id", "0123456789abcdef0123456789abcdef"},
                          {"timestamp", "2023-11-14T22:13:20.250Z"},
                          {"platform", "native"},
                          {"level", "warning"}}));
    EXPECT_EQ(readEnvelope(SentryEnvelope::build(event, sentAt)).items.size(), 1U);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
