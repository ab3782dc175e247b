#pragma once

#include "telemetry/analytics/Transport.h"
#include "telemetry/core/TelemetryLogger.h"

#include <QMutex>

// A transport that delivers nothing: it keeps every batch it is given and writes each event readably to the log. Every
// batch counts as delivered. Any thread.
class MockTransport final : public Transport {
public:
    std::optional<TrackingError> send(const std::vector<StoredEvent>& events,
                                      const std::function<bool()>& shouldGiveUp) override;

    std::vector<StoredEvent> sentEvents() const;
    void reset();

    // One line per property, keys sorted, each behind the indent: `key: value` in a readable form.
    static QString propertiesBlock(const PropertyMap& properties, const QString& indent);

private:
    const TelemetryLogger m_logger{"MockTransport"};
    mutable QMutex m_lock;
    std::vector<StoredEvent> m_sentEvents;
};
