#pragma once

#include <QString>

// The keys of the session state the store keeps for the session manager. Besides the three of a running session,
// the store keeps whether the last session ended through the client's stop: beside them, so that one transaction of
// the store (not a preference written from the main thread) tells the next start how the session ended.
enum class SessionStateKey { sessionActive, sessionStartTime, lastHeartbeat, sessionEndedGracefully };

inline QString storedKey(SessionStateKey key)
{
    switch (key) {
    case SessionStateKey::sessionActive:
        return QStringLiteral("session_active");
    case SessionStateKey::sessionStartTime:
        return QStringLiteral("session_start_time");
    case SessionStateKey::lastHeartbeat:
        return QStringLiteral("last_heartbeat");
    case SessionStateKey::sessionEndedGracefully:
        return QStringLiteral("com.velbrin.telemetry.sessionEndedGracefully");
    }
    return {};
}
