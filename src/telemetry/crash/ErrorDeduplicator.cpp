#include "telemetry/crash/ErrorDeduplicator.h"

#include <QHashFunctions>

ErrorDeduplicator::ErrorDeduplicator(qint64 maxHashes) : m_maxHashes(maxHashes)
{
    m_trackedHashes.reserve(maxHashes + 1);
}

bool ErrorDeduplicator::shouldTrack(const TrackedError& error)
{
    // Seeded per process: the set lives in memory only, so the hash need not be stable across runs.
    const auto hash =
        qint64(qHashMulti(qGlobalQHashSeed(), error.typeName, error.localizedDescription, error.domain, error.code));
    if (m_trackedHashes.contains(hash)) {
        return false;
    }
    m_trackedHashes.insert(hash);
    if (m_trackedHashes.size() > m_maxHashes) {
        for (qint64 evicted = 0; evicted < m_maxHashes / 5; ++evicted) {
            m_trackedHashes.erase(m_trackedHashes.cbegin());
        }
    }
    return true;
}

void ErrorDeduplicator::reset()
{
    m_trackedHashes.clear();
}
