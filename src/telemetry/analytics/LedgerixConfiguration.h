#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class Transport;

// What the analytics client is started with.
struct LedgerixConfiguration final {
    // Names the folder of the analytics files and is the "package" of every event's context.
    QString package;
    // The application name of the context; none takes the program's own.
    std::optional<QString> applicationName;
    // Delivers the batches; required.
    std::shared_ptr<Transport> transport;
    // The public lookup of the user's country ("COUNTRY_LOOKUP_URL"); none: the context carries no country.
    std::optional<QString> countryLookupURL;
    // Most events per delivery, and the queue length that starts one.
    qint64 batchSize = 50;
    // Period of the delivery when events are not sent at once.
    std::chrono::milliseconds flushInterval{30'000};
    // Logs "Tracked event: " and the name of every event queued.
    bool enableDebugLogging = false;
    // Deliver after every queued event.
    bool sendImmediately = true;
};
