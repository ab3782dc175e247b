/*
 * Pins what the tracking interfaces do on their own, before any real tracker is involved. It
 * covers the conversion between error levels and their words, the defaults an event or an error
 * tracker inherits when it overrides only what it must, and the sentences that describe tracking
 * errors. The tests share no state.
 */
#include "telemetry/core/ErrorTracking.h"
#include "telemetry/core/Trackable.h"
#include "telemetry/core/TrackingError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The match is exact: another case, a trailing blank, an empty text or an unknown word gives no
// level rather than a fallback.
TEST(TrackingInterfacesTest, ErrorLevelsAreMadeFromTheirExactWords)
{
    const struct {
        const char* text;
        std::optional<ErrorLevel> level;
    } cases[] = {
        {"debug", ErrorLevel::debug}, {"info", ErrorLevel::info},   {"warning", ErrorLevel::warning},
        {"error", ErrorLevel::error}, {"fatal", ErrorLevel::fatal}, {"Warning", std::nullopt},
        {"warning ", std::nullopt},   {"", std::nullopt},           {"critical", std::nullopt},
    };
    for (const auto& entry : cases) {
        const QString text = QString::fromLatin1(entry.text);
        EXPECT_EQ(errorLevelFromRawValue(text), entry.level) << entry.text;
        // Only a recognised word has a level to turn back into text, and the round trip must give
        // the same word.
        if (entry.level) {
            EXPECT_EQ(rawValue(*entry.level), text);
        }
    }
}

TEST(TrackingInterfacesTest, EventWithOnlyANameHasNoPropertiesAndNoTime)
{
    // Overrides the name alone, so this also stops compiling if another member of Trackable
    // becomes pure virtual.
    struct NamedEvent final : Trackable {
        QString eventName() const override { return QStringLiteral("app_opened"); }
    };
    const NamedEvent event;
    EXPECT_TRUE(event.properties().empty());
    EXPECT_EQ(event.timestamp(), std::nullopt);
}

// A tracker that supplies only what it must: it records the errors it is given.
class MinimalTracker final : public ErrorTracking {
public:
    bool isRunning() const override { return true; }
    void track(const TrackedError& error, const std::optional<ErrorContext>& context) override
    {
        // Keeps only whether a context came along, which is enough to tell the short form of track
        // from the full one.
        tracked.emplace_back(error, context.has_value());
    }
    void setUser(const QString&) override {}
    void clearUser() override {}
    void addBreadcrumb(const QString&, const QString&, ErrorLevel) override {}

    using ErrorTracking::track;
    std::vector<std::pair<TrackedError, bool>> tracked; // error, had a context
};

TEST(TrackingInterfacesTest, DefaultOperationsOfAnErrorTracker)
{
    MinimalTracker tracker;
    const TrackedError error{QStringLiteral("TransportError"), QStringLiteral("timed out"), QStringLiteral("net"), 3};

    // Calls the inherited form without a context. The override in MinimalTracker would hide it, so
    // the class needs its using-declaration for this line to compile.
    tracker.track(error);
    ASSERT_EQ(tracker.tracked.size(), 1u);
    EXPECT_EQ(tracker.tracked[0].first, error);
    EXPECT_FALSE(tracker.tracked[0].second);

    // By default a message is dropped: it must not reach track as an error, so the count below
    // stays at 1.
    tracker.captureMessage(QStringLiteral("hello"), ErrorLevel::info,
                           {TrackingAttachment("log", QStringLiteral("log.txt"), QStringLiteral("text/plain"))},
                           ErrorContext({}, {}, ErrorLevel::info));
    // The default has nothing to wait for. If it did use up its time limit, this line would hold
    // the test for an hour.
    tracker.flush(std::chrono::hours(1));
    EXPECT_EQ(tracker.tracked.size(), 1u);
}

// The three failures that wrap another error add only its message, "disk full", and leave out its
// other texts and its number. An empty reason still leaves the prefix with its trailing blank.
TEST(TrackingInterfacesTest, TrackingErrorDescriptions)
{
    const TrackedError underlying{QStringLiteral("IOError"), QStringLiteral("disk full"), QStringLiteral("io"), 28};
    const struct {
        TrackingError error;
        const char* description;
    } cases[] = {
        {TrackingError::serializationFailed(underlying), "Failed to serialize event data: disk full"},
        {TrackingError::persistenceFailed(underlying), "Failed to persist event data: disk full"},
        {TrackingError::transportFailed(underlying), "Failed to send event data: disk full"},
        {TrackingError::invalidConfiguration(QStringLiteral("no key")), "Invalid configuration: no key"},
        {TrackingError::invalidConfiguration(QString()), "Invalid configuration: "},
        {TrackingError::notInitialized(), "Tracking system has not been initialized. Call start() first."},
        {TrackingError::cancelled(), "Operation was cancelled."},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.error.errorDescription().toStdString(), entry.description);
    }
    // The wrapped error stays available whole, including what the description leaves out.
    EXPECT_EQ(TrackingError::transportFailed(underlying).underlying(), underlying);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
