#pragma once

#include "telemetry/core/PrivateJsonFile.h"
#include "telemetry/core/PropertyValue.h"

#include <QString>

#include <optional>
#include <variant>

// The file behind the super properties: one JSON object of coded property values, written whole and atomically into
// a private file, so a crash while writing leaves the previous properties.
class PropertyStorage final {
public:
    explicit PropertyStorage(QString filePath);

    const QString& filePath() const { return m_filePath; }

    // The stored map (empty when there is no file), or why the file cannot be read or decoded.
    std::variant<PropertyMap, QString> load() const;
    // Nothing, or why the file could not be written.
    std::optional<QString> save(const PropertyMap& properties) const;
    // Removes the file; a missing file is no error.
    void remove() const;

private:
    QString m_filePath;
    PrivateJsonFile m_file;
};
