#pragma once

#include "telemetry/core/PropertyValue.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class Trackable;

// What the application asks of usage analytics. An implementation may be called from any thread and serialises its
// own operations; a call returns once the implementation has taken the request over, and none of them fails towards
// the caller (failures are logged).
class AnalyticsTracking {
public:
    virtual ~AnalyticsTracking() = default;

    // True between a successful start and the next stop.
    virtual bool isRunning() const = 0;
    // Records the event: it is enriched, stored and sent by the implementation.
    virtual void trackAsync(std::shared_ptr<const Trackable> event) = 0;
    // Properties every later event carries, kept across runs; a key given again takes the new value.
    virtual void registerSuperProperties(const PropertyMap& properties) = 0;
    virtual void unregisterSuperProperty(const QString& key) = 0;
    virtual void clearSuperProperties() = 0;
    // Adds to an integer attribute of the current session; an absent or non-integer attribute becomes the amount.
    virtual void incrementSessionAttribute(const QString& key, qint64 amount) = 0;
    virtual void setSessionAttribute(const QString& key, const PropertyValue& value) = 0;
    // Sends what waits for sending now.
    virtual void flush() = 0;
    // The application is ready: events held back until now are processed, in their order.
    virtual void markReady() = 0;
    // Links the anonymous id to the user id at the analytics backend.
    virtual void identify(const QString& userId, const QString& anonId) = 0;
    // Ends the session and delivers what waits, within the implementation's own bound (what is not delivered stays
    // stored for the next start); `done` then runs on the context's thread, unless the context is gone by then.
    virtual void stop(QObject* context, std::function<void()> done) = 0;
    // The user's opt-out: stops as above, but nothing more is sent and what waits for sending is dropped.
    virtual void switchOff(QObject* context, std::function<void()> done) = 0;
};
