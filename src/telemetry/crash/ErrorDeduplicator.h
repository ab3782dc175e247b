#pragma once

#include "telemetry/core/TrackedError.h"

#include <QSet>

// Lets each distinct error through once: two errors are the same when their type name, description, domain and code
// agree. The memory is bounded: past maxHashes, a fifth of the remembered errors are forgotten (which ones is
// arbitrary), and those are let through again when they recur. Not thread-safe: its owner serialises the calls.
class ErrorDeduplicator final {
public:
    static constexpr qint64 defaultMaxHashes = 100;

    explicit ErrorDeduplicator(qint64 maxHashes = defaultMaxHashes);

    bool shouldTrack(const TrackedError& error);
    void reset();
    qsizetype trackedCount() const { return m_trackedHashes.size(); }

private:
    QSet<qint64> m_trackedHashes;
    qint64 m_maxHashes;
};
