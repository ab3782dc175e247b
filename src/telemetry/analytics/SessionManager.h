#pragma once

#include "telemetry/analytics/SessionAttributesManager.h"
#include "telemetry/analytics/TelemetryWorker.h"
#include "telemetry/core/TelemetryLogger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TelemetryStore;
class Trackable;

// The usage sessions of the analytics client: one runs from the client's markReady() to its stop. Its start and end
// are "$session_start" and "$session_end" events; while it runs its state is in the store ("session_active", its start
// time, and a heartbeat time written at once and then every heartbeatInterval of the worker's clock, which keeps
// running while the computer sleeps).
//
// The next start reads that state back: a session still marked active was not ended through endSession() (the
// program crashed, was killed or lost power) and is reported as "$session_end" with "was_unexpected", ending at its
// last heartbeat (or at its start, when it ended before its first heartbeat was written). A session ended through
// endSession() with `resetState` leaves no state behind, so it is reported once, at its end. The "ended gracefully"
// mark is cleared whenever a session starts, so it can only describe the session it was written for. Runs on the
// telemetry worker; events go to `track`, which the client processes at once.
class SessionManager final {
public:
    using Track = std::function<void(std::shared_ptr<const Trackable>)>;
    using WallClock = std::function<PropertyValue::Date()>;

    static constexpr std::chrono::seconds heartbeatInterval{60};
    static constexpr int maximumHeartbeatFailures = 3;

    SessionManager(TelemetryStore& store, TelemetryWorker& worker, Track track, WallClock wallClock);
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    SessionAttributesManager& sessionAttributes() { return m_sessionAttributes; }
    bool isSessionActive() const { return m_isSessionActive; }

    void startSession(PropertyValue::Date launchTime);
    void endSession(PropertyValue::Date endTime, bool resetState);

private:
    void checkPreviousSession();
    // False when a removal failed (logged); the remaining keys then stay.
    bool resetSessionState(bool removeGracefulShutdownKey);
    void writeHeartbeat();
    void stopHeartbeat();

    const TelemetryLogger m_logger{"SessionManager"};
    TelemetryStore& m_store;
    TelemetryWorker& m_worker;
    const Track m_track;
    const WallClock m_wallClock;
    SessionAttributesManager m_sessionAttributes;
    std::optional<PropertyValue::Date> m_sessionStartTime;
    bool m_isSessionActive = false;
    std::optional<TelemetryWorker::TaskId> m_heartbeatTask;
    int m_heartbeatFailures = 0;
};
