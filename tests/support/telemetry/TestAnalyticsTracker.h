#pragma once

#include "telemetry/core/AnalyticsTracking.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <chrono>
#include <functional>
#include <variant>

// An analytics tracker that records what it is given instead of sending it, and writes the recorded events as JSON
// or compares them with a file of expected events. Callable from any thread; one call at a time.
class TestAnalyticsTracker final : public AnalyticsTracking {
public:
    using Clock = std::chrono::system_clock;

    struct CapturedEvent {
        QString eventName;
        PropertyMap properties;
        // When it was recorded; an event's own time is not used.
        Clock::time_point timestamp;
    };
    struct IdentifyCall {
        QString userId;
        QString anonId;
        bool operator==(const IdentifyCall& other) const = default;
    };

    // `now` stamps each recorded event.
    explicit TestAnalyticsTracker(std::function<Clock::time_point()> now = &Clock::now);
    Q_DISABLE_COPY_MOVE(TestAnalyticsTracker)

    bool isRunning() const override;
    void trackAsync(std::shared_ptr<const Trackable> event) override;
    void registerSuperProperties(const PropertyMap& properties) override;
    void unregisterSuperProperty(const QString& key) override;
    void clearSuperProperties() override;
    // A sum beyond the 64-bit range saturates at its end.
    void incrementSessionAttribute(const QString& key, qint64 amount) override;
    void setSessionAttribute(const QString& key, const PropertyValue& value) override;
    void flush() override;
    void markReady() override;
    void identify(const QString& userId, const QString& anonId) override;
    // Both stop running and answer from the context's event loop; switching off also forgets the recorded events.
    void stop(QObject* context, std::function<void()> done) override;
    void switchOff(QObject* context, std::function<void()> done) override;

    void setRunning(bool running);
    // Back to the state of a new tracker.
    void resetMockState();
    QList<CapturedEvent> capturedEvents() const;
    QList<CapturedEvent> events(const QString& eventName) const;
    std::optional<CapturedEvent> lastEvent() const;
    PropertyMap superProperties() const;
    PropertyMap sessionAttributes() const;
    qint64 flushCallCount() const;
    bool wasSwitchedOff() const;
    QList<IdentifyCall> identifyCalls() const;

    // The recorded events as a pretty-printed JSON array of {"eventName", "properties", "timestamp"}, members sorted,
    // dates as UTC date-times in whole seconds; or why a value cannot be written.
    std::variant<QByteArray, QString> exportToJSON() const;
    // Whether the file holds the recorded events in order, by name and properties (times are not compared); or why
    // the file could not be read.
    std::variant<bool, QString> compareToExpected(const QString& path) const;

private:
    const std::function<Clock::time_point()> m_now;
    mutable QMutex m_mutex;
    QList<CapturedEvent> m_capturedEvents;
    PropertyMap m_superProperties;
    PropertyMap m_sessionAttributes;
    qint64 m_flushCallCount = 0;
    QList<IdentifyCall> m_identifyCalls;
    bool m_isRunning = true;
    bool m_switchedOff = false;
};
