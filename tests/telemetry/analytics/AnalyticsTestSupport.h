#pragma once

#include "telemetry/analytics/StoredEvent.h"
#include "telemetry/analytics/TelemetryWorker.h"
#include "telemetry/core/Trackable.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QStringList>

#include <future>
#include <initializer_list>

// A usage event as the application makes them.
class TestEvent final : public Trackable {
public:
    explicit TestEvent(QString name, PropertyMap properties = {},
                       std::optional<PropertyValue::Date> timestamp = std::nullopt)
        : m_name(std::move(name)), m_properties(std::move(properties)), m_timestamp(timestamp)
    {
    }
    QString eventName() const override { return m_name; }
    PropertyMap properties() const override { return m_properties; }
    std::optional<PropertyValue::Date> timestamp() const override { return m_timestamp; }

private:
    QString m_name;
    PropertyMap m_properties;
    std::optional<PropertyValue::Date> m_timestamp;
};

// Runs the function on the worker and waits for it: the worker's parts are only ever touched there.
template <typename Function> auto onWorker(TelemetryWorker& worker, Function function)
{
    std::packaged_task<decltype(function())()> task(std::move(function));
    auto result = task.get_future();
    worker.post([&task] { task(); });
    return result.get();
}

// As onWorker, for work that talks to a peer served by this thread's event loop, which keeps turning meanwhile.
template <typename Function> auto onWorkerPumping(TelemetryWorker& worker, Function function)
{
    std::packaged_task<decltype(function())()> task(std::move(function));
    auto result = task.get_future();
    worker.post([&task] { task(); });
    if (!waitUntil([&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; })) {
        qFatal("the worker did not finish in time");
    }
    return result.get();
}

inline QStringList texts(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* text : list) {
        result.append(QString::fromUtf8(text));
    }
    return result;
}

inline PropertyValue::Date secondsSince1970(double seconds)
{
    return PropertyValue::Date(std::chrono::duration<double>(seconds));
}

inline StoredEvent storedEvent(const QString& name, double seconds, PropertyMap properties = {})
{
    properties.insert_or_assign(QStringLiteral("distinct_id"), QStringLiteral("anon"));
    return {name, std::move(properties), secondsSince1970(seconds), StoredEvent::newInsertId()};
}
