#pragma once

#include <QByteArray>

#include <chrono>

struct SentryEvent;

// The body of one report as posted to a project's envelope address: a header line, then per item a header line and
// its payload (the event's JSON, then each attachment's bytes), each item's length given in bytes so that binary
// attachments need no escaping.
class SentryEnvelope final {
public:
    SentryEnvelope() = delete;

    static QByteArray build(const SentryEvent& event, std::chrono::system_clock::time_point sentAt);
    // The event's own JSON: the envelope's first item.
    static QByteArray eventJson(const SentryEvent& event);
};
