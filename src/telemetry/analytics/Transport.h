#pragma once

#include "telemetry/analytics/StoredEvent.h"
#include "telemetry/core/TrackingError.h"

#include <functional>
#include <optional>
#include <vector>

// Delivers batches of stored events to the analytics backend. Called on the telemetry worker, one batch at a time.
class Transport {
public:
    virtual ~Transport() = default;

    // Nothing when the whole batch was accepted; otherwise the error (`transportFailed`), and some events of the
    // batch may have been delivered. `shouldGiveUp` is asked between short waits: once it answers true the call ends
    // soon, with an error, so that stopping or switching analytics off never waits on the network.
    virtual std::optional<TrackingError> send(const std::vector<StoredEvent>& events,
                                              const std::function<bool()>& shouldGiveUp) = 0;
};
