#pragma once

#include <QString>

// What the crash-report client is started with.
struct SentryConfiguration final {
    // Where reports go; read from "SENTRY_DSN". It holds the project's public key: log its host only.
    QString dsn;
    // Attached to every report; read from "SENTRY_ENVIRONMENT".
    QString environment;
    // The client's own debug output and the tracker's lines for each error and message sent.
    bool enableDebugLogging = false;
    // Share of error events sent, 0 to 1.
    float sampleRate = 1.0F;
};
