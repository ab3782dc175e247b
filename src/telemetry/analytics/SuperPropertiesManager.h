#pragma once

#include "telemetry/analytics/PropertyStorage.h"

// The properties every enriched event carries, kept across runs in "super_properties.json" of the analytics folder.
// A change is made in memory first and then saved whole; when the save fails the change stays in memory only and is
// lost at the next start. Runs on the telemetry worker.
class SuperPropertiesManager final {
public:
    static constexpr const char* fileName = "super_properties.json";

    explicit SuperPropertiesManager(QString filePath);

    // Replaces the properties by the file's; nothing changes (and the error is returned) when it cannot be read.
    std::optional<QString> load();
    const PropertyMap& allProperties() const { return m_properties; }

    // Each returns the save's error, if any.
    std::optional<QString> registerProperties(const PropertyMap& properties);
    // Sets the key only when it holds nothing yet; nothing is written otherwise.
    std::optional<QString> registerOnce(const QString& key, const PropertyValue& value);
    // Writes the file also when the key was absent.
    std::optional<QString> unregister(const QString& key);
    // Empties the properties and removes the file.
    void clearAll();

private:
    PropertyStorage m_storage;
    PropertyMap m_properties;
};
