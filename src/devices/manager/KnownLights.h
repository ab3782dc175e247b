#pragma once

#include "foundation/config/Preferences.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The lights seen in earlier runs, by the names of the services they announced: the user default
// "knownDeviceServices", the most recently listed first, at most maximumCount. Discovery takes their services up
// before those of lights never seen, so that a network full of announcements does not keep them out. A service
// waiting for room is not resolved yet, so its name is all there is to go by.
//
// Which names were known is read once, when the list is made: a light first listed in this run counts as known from
// the next run on. Main thread only, like the store.
class KnownLights final {
public:
    static constexpr qsizetype maximumCount = 256;

    explicit KnownLights(Preferences preferences);

    // Listed in an earlier run.
    bool wasSeenBefore(const QString& serviceName) const { return m_earlier.contains(serviceName); }
    // Puts the name first in the stored list.
    void recordListed(const QString& serviceName);

private:
    Preferences m_preferences;
    QSet<QString> m_earlier;
    QStringList m_recorded;
    // The names in m_recorded, each once.
    QSet<QString> m_recordedNames;
};
