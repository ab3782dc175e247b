#include "devices/manager/KnownLights.h"

KnownLights::KnownLights(Preferences preferences)
    : m_preferences(preferences),
      m_recorded(preferences.stringList(DefaultsKey::knownDeviceServices).value_or(QStringList()))
{
    m_recorded = m_recorded.mid(0, maximumCount);
    m_earlier = QSet<QString>(m_recorded.cbegin(), m_recorded.cend());
}

void KnownLights::recordListed(const QString& serviceName)
{
    if (serviceName.isEmpty() || (!m_recorded.isEmpty() && m_recorded.constFirst() == serviceName)) {
        return;
    }
    m_recorded.removeAll(serviceName);
    m_recorded.prepend(serviceName);
    if (m_recorded.size() > maximumCount) {
        m_recorded.resize(maximumCount);
    }
    m_preferences.setValue(DefaultsKey::knownDeviceServices, m_recorded);
}
