/*
 * Holds the shared event properties in memory and writes the whole map to its file after a change.
 * Call load() before the first change: a save writes only what is in memory and would otherwise
 * replace the properties of earlier runs.
 */
#include "telemetry/analytics/SuperPropertiesManager.h"

SuperPropertiesManager::SuperPropertiesManager(QString filePath) : m_storage(std::move(filePath)) {}

std::optional<QString> SuperPropertiesManager::load()
{
    std::variant<PropertyMap, QString> loaded = m_storage.load();
    if (const QString* error = std::get_if<QString>(&loaded)) {
        return *error;
    }
    m_properties = std::move(std::get<PropertyMap>(loaded));
    return std::nullopt;
}

std::optional<QString> SuperPropertiesManager::registerProperties(const PropertyMap& properties)
{
    // Keys already present are overwritten; keys not named in the argument stay as they are.
    for (const auto& [key, value] : properties) {
        m_properties.insert_or_assign(key, value);
    }
    return m_storage.save(m_properties);
}

std::optional<QString> SuperPropertiesManager::registerOnce(const QString& key, const PropertyValue& value)
{
    if (m_properties.contains(key)) {
        return std::nullopt;
    }
    m_properties.insert_or_assign(key, value);
    return m_storage.save(m_properties);
}

std::optional<QString> SuperPropertiesManager::unregister(const QString& key)
{
    m_properties.erase(key);
    return m_storage.save(m_properties);
}

void SuperPropertiesManager::clearAll()
{
    m_properties.clear();
    m_storage.remove();
}
