#include "tests/support/telemetry/TestAnalyticsTracker.h"
#include "telemetry/core/Trackable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Clock = std::chrono::system_clock;

class Event final : public Trackable {
public:
    Event(QString name, PropertyMap properties) : m_name(std::move(name)), m_properties(std::move(properties)) {}
    QString eventName() const override { return m_name; }
    PropertyMap properties() const override { return m_properties; }
    // An own time that the recorder must ignore.
    std::optional<PropertyValue::Date> timestamp() const override { return PropertyValue::Date{}; }

private:
    QString m_name;
    PropertyMap m_properties;
};

// 2025-03-01T09:30:00Z
const Clock::time_point recordingTime{std::chrono::seconds(1'740'821'400)};
const double recordingTimeSince2001 = 1'740'821'400.0 - 978'307'200.0;

class TestAnalyticsTrackerTest : public ::testing::Test {
protected:
    Clock::time_point now = recordingTime;
    TestAnalyticsTracker tracker{[this] { return now; }};
    QTemporaryDir folder;

    void trackSample()
    {
        tracker.trackAsync(std::make_shared<Event>(
            QStringLiteral("lights_switched"),
            PropertyMap{{QStringLiteral("on"), PropertyValue(true)},
                        {QStringLiteral("when"), PropertyValue::dateSinceReferenceDate(recordingTimeSince2001)},
                        {QStringLiteral("lights"),
                         PropertyValue::array({PropertyValue(QStringLiteral("CW12")),
                                               PropertyValue::dictionary(
                                                   {{QStringLiteral("at"), PropertyValue::dateSinceReferenceDate(
                                                                               recordingTimeSince2001 + 60)}})})}}));
        tracker.trackAsync(std::make_shared<Event>(QStringLiteral("screen_view"), PropertyMap{}));
    }

    QString write(const QByteArray& bytes)
    {
        const QString path = folder.filePath(QStringLiteral("expected.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QByteArray exported() const
    {
        const auto result = tracker.exportToJSON();
        EXPECT_TRUE(std::holds_alternative<QByteArray>(result));
        return std::holds_alternative<QByteArray>(result) ? std::get<QByteArray>(result) : QByteArray();
    }
};

TEST_F(TestAnalyticsTrackerTest, RecordsEventsAtTheTimeOfRecordingAndMergesProperties)
{
    trackSample();
    ASSERT_TRUE(tracker.lastEvent());
    EXPECT_EQ(tracker.lastEvent()->timestamp, recordingTime);
    EXPECT_EQ(tracker.events(QStringLiteral("lights_switched")).size(), 1);
    EXPECT_TRUE(tracker.events(QStringLiteral("Lights_switched")).isEmpty());

    tracker.registerSuperProperties({{QStringLiteral("a"), PropertyValue(1)}});
    tracker.registerSuperProperties({{QStringLiteral("a"), PropertyValue(2)}, {QStringLiteral("b"), PropertyValue(3)}});
    EXPECT_EQ(tracker.superProperties(),
              (PropertyMap{{QStringLiteral("a"), PropertyValue(2)}, {QStringLiteral("b"), PropertyValue(3)}}));

    tracker.flush();
    tracker.identify(QStringLiteral("user"), QStringLiteral("anon"));
    EXPECT_EQ(tracker.flushCallCount(), 1);
    EXPECT_EQ(tracker.identifyCalls(),
              (QList<TestAnalyticsTracker::IdentifyCall>{{QStringLiteral("user"), QStringLiteral("anon")}}));
    tracker.resetMockState();
    EXPECT_TRUE(tracker.capturedEvents().isEmpty());
    EXPECT_TRUE(tracker.superProperties().empty());
    EXPECT_EQ(tracker.flushCallCount(), 0);
}

TEST_F(TestAnalyticsTrackerTest, IncrementingASessionAttribute)
{
    const QString key = QStringLiteral("count");
    struct Step {
        std::optional<PropertyValue> before;
        qint64 amount;
        PropertyValue after;
    };
    const Step steps[] = {
        {std::nullopt, 2, PropertyValue(2)},
        {PropertyValue(2), 2, PropertyValue(4)},
        {PropertyValue(QStringLiteral("text")), 2, PropertyValue(2)},
        {PropertyValue(2.5), 2, PropertyValue(2)},
        {PropertyValue(std::numeric_limits<qint64>::max() - 1), 5, PropertyValue(std::numeric_limits<qint64>::max())},
        {PropertyValue(std::numeric_limits<qint64>::min()), -1, PropertyValue(std::numeric_limits<qint64>::min())},
    };
    for (const Step& step : steps) {
        tracker.resetMockState();
        if (step.before) {
            tracker.setSessionAttribute(key, *step.before);
        }
        tracker.incrementSessionAttribute(key, step.amount);
        EXPECT_EQ(tracker.sessionAttributes().at(key), step.after) << step.amount;
    }
}

TEST_F(TestAnalyticsTrackerTest, ExportsSortedPrettyJsonWithDateTimes)
{
    EXPECT_EQ(exported(), QByteArray("[]"));
    tracker.trackAsync(std::make_shared<Event>(
        QStringLiteral("opened"),
        PropertyMap{{QStringLiteral("at"), PropertyValue::dateSinceReferenceDate(recordingTimeSince2001 + 0.75)}}));
    EXPECT_EQ(exported(), QByteArray(R"([
  {
    "eventName": "opened",
    "properties": {
      "at": {
        "type": "date",
        "value": "2025-03-01T09:30:00Z"
      }
    },
    "timestamp": "2025-03-01T09:30:00Z"
  }
])"));
}

TEST_F(TestAnalyticsTrackerTest, ComparesNamesAndPropertiesButNotTimes)
{
    trackSample();
    const QString path = write(exported());
    EXPECT_EQ(tracker.compareToExpected(path), (std::variant<bool, QString>(true)));

    // The same events recorded later still match.
    tracker.resetMockState();
    now += std::chrono::hours(5);
    trackSample();
    EXPECT_EQ(tracker.compareToExpected(path), (std::variant<bool, QString>(true)));

    tracker.trackAsync(std::make_shared<Event>(QStringLiteral("screen_view"), PropertyMap{}));
    EXPECT_EQ(tracker.compareToExpected(path), (std::variant<bool, QString>(false)));

    tracker.resetMockState();
    tracker.trackAsync(std::make_shared<Event>(QStringLiteral("lights_switched"), PropertyMap{}));
    tracker.trackAsync(std::make_shared<Event>(QStringLiteral("screen_view"), PropertyMap{}));
    EXPECT_EQ(tracker.compareToExpected(path), (std::variant<bool, QString>(false)));
}

TEST_F(TestAnalyticsTrackerTest, AFileThatCannotBeReadIsAnError)
{
    const char* const files[] = {
        "not json",
        R"({"eventName": "a"})",
        R"([{"eventName": "a", "properties": {}}])",
        R"([{"eventName": 5, "properties": {}, "timestamp": "2025-03-01T09:30:00Z"}])",
        R"([{"eventName": "a", "properties": {}, "timestamp": "2025-03-01 09:30:00"}])",
        R"([{"eventName": "a", "properties": {}, "timestamp": "2025-03-01T09:30:00.500Z"}])",
        R"([{"eventName": "a", "properties": {"d": {"type": "date", "value": 12}},
             "timestamp": "2025-03-01T09:30:00Z"}])",
        R"([{"eventName": "a", "properties": {"x": {"type": "uuid", "value": ""}},
             "timestamp": "2025-03-01T09:30:00Z"}])",
    };
    for (const char* text : files) {
        const auto result = tracker.compareToExpected(write(QByteArray(text)));
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << text;
        EXPECT_FALSE(std::get<QString>(result).isEmpty()) << text;
    }
    EXPECT_TRUE(std::holds_alternative<QString>(tracker.compareToExpected(folder.filePath(QStringLiteral("none")))));
}

TEST_F(TestAnalyticsTrackerTest, ADateThatCannotBeWrittenIsAnError)
{
    tracker.trackAsync(std::make_shared<Event>(
        QStringLiteral("broken"), PropertyMap{{QStringLiteral("at"), PropertyValue::dateSinceReferenceDate(
                                                                         std::numeric_limits<double>::infinity())}}));
    EXPECT_TRUE(std::holds_alternative<QString>(tracker.exportToJSON()));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
