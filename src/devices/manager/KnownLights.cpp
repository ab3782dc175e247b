#include "devices/manager/KnownLights.h"

KnownLights::KnownLights(Preferences preferences)
    : m_preferences(preferences),
      m_recorded(preferences.stringList(DefaultsKey::knownDeviceServices).value_or(QStringList()))
{
    m_recorded = m_recorded.mid(0, maximumCount);
    m_recorded.removeDuplicates();
    m_earlier = QSet<QString>(m_recorded.cbegin(), m_recorded.cend());
    m_recordedNames = m_earlier;
}

void KnownLights::recordListed(const QString& serviceName)
{
    if (serviceName.isEmpty() || (!m_recorded.isEmpty() && m_recorded.constFirst() == serviceName)) {
        return;
    }
    // Most names listed are new ones (a stream of lights brings one per arrival): only a name already recorded is
    // looked for among the 256.
    if (m_recordedNames.contains(serviceName)) {
        m_recorded.removeOne(serviceName);
    } else {
        m_recordedNames.insert(serviceName);
    }
    m_recorded.prepend(serviceName);
    if (m_recorded.size() > maximumCount) {
        m_recordedNames.remove(m_recorded.constLast());
        m_recorded.removeLast();
    }
    m_preferences.setValue(DefaultsKey::knownDeviceServices, m_recorded);
}
