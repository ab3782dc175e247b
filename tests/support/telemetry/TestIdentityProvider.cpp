/*
 * Answers identity queries from three values behind one mutex, which the setters replace and
 * resetMockState restores. Each call locks separately, so two reads in a row can straddle a change
 * made on another thread.
 */
#include "tests/support/telemetry/TestIdentityProvider.h"

QString TestIdentityProvider::distinctId() const
{
    QMutexLocker locker(&m_mutex);
    return m_mockDistinctId;
}

QString TestIdentityProvider::deviceId() const
{
    QMutexLocker locker(&m_mutex);
    return m_mockDeviceId;
}

std::optional<QString> TestIdentityProvider::userId()
{
    QMutexLocker locker(&m_mutex);
    return m_mockUserId;
}

bool TestIdentityProvider::isIdentified()
{
    QMutexLocker locker(&m_mutex);
    // Presence alone decides: an empty string set as the user still counts as identified.
    return m_mockUserId.has_value();
}

void TestIdentityProvider::setMockDistinctId(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    m_mockDistinctId = id;
}

void TestIdentityProvider::setMockDeviceId(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    m_mockDeviceId = id;
}

void TestIdentityProvider::setMockUserId(const std::optional<QString>& id)
{
    QMutexLocker locker(&m_mutex);
    m_mockUserId = id;
}

void TestIdentityProvider::resetMockState()
{
    QMutexLocker locker(&m_mutex);
    m_mockDistinctId = QStringLiteral("test-distinct-id");
    m_mockDeviceId = QStringLiteral("test-device-id");
    m_mockUserId.reset();
}
