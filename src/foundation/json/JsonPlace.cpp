/*
 * Spells out a place as a path by following the parent pointers to the outermost place and adding
 * one key or index per step on the way back.
 */
#include "foundation/json/JsonPlace.h"

#include <QStringBuilder>

#include <utility>

JsonPlace::JsonPlace(QString text) : m_text(std::move(text)) {}

JsonPlace::JsonPlace(const JsonPlace& parent, const char* key) : m_parent(&parent), m_key(key) {}

JsonPlace::JsonPlace(const JsonPlace& parent, const QString& key) : m_parent(&parent), m_text(key) {}

JsonPlace::JsonPlace(const JsonPlace& parent, std::size_t index) : m_parent(&parent), m_index(index), m_isIndex(true) {}

QString JsonPlace::text() const
{
    if (m_parent == nullptr) {
        return m_text;
    }
    const QString parentText = m_parent->text();
    if (m_isIndex) {
        return parentText % QLatin1Char('[') % QString::number(m_index) % QLatin1Char(']');
    }
    const QString name = m_key != nullptr ? QString(QLatin1String(m_key)) : m_text;
    // An empty parent text means the top level, so the first key gets no leading dot.
    return parentText.isEmpty() ? name : QString(parentText % QLatin1Char('.') % name);
}
