/*
 * Lends the kept reader to one lease and gives a lease that overlaps it a private reader, freed
 * with that lease.
 */
#include "foundation/json/KeptJsonDocument.h"

KeptJsonDocument::Lease::Lease(KeptJsonDocument& kept)
{
    if (kept.m_lent) {
        m_own = std::make_unique<JsonReader>();
        m_reader = m_own.get();
        return;
    }
    kept.m_lent = true;
    m_kept = &kept;
    m_reader = &kept.m_reader;
}

KeptJsonDocument::Lease::~Lease()
{
    if (m_kept == nullptr) {
        return;
    }
    if (m_readLongText) {
        m_reader->clear();
    }
    m_kept->m_lent = false;
}

bool KeptJsonDocument::Lease::read(const QByteArray& bytes, QString* error)
{
    // One long text marks the lease for good, even if shorter ones follow.
    m_readLongText = m_readLongText || bytes.size() > keptTextLimit;
    return m_reader->read(bytes, error);
}
