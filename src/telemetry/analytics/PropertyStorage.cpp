/*
 * Converts the super properties to coded JSON and back around one PrivateJsonFile, and hands a
 * failure to the caller as text instead of logging it.
 */
#include "telemetry/analytics/PropertyStorage.h"

#include "telemetry/core/PropertyValueCoding.h"

#include <QFile>

PropertyStorage::PropertyStorage(QString filePath) : m_filePath(std::move(filePath)), m_file(m_filePath) {}

std::variant<PropertyMap, QString> PropertyStorage::load() const
{
    QString error;
    const std::optional<Json> object = m_file.read(&error);
    if (!object) {
        return error;
    }
    // A file that reads well can still fail to decode; both failures come back through the same
    // error text.
    std::optional<PropertyMap> properties = PropertyValueCoding::decodeMap(*object, &error);
    if (!properties) {
        return error;
    }
    return std::move(*properties);
}

std::optional<QString> PropertyStorage::save(const PropertyMap& properties) const
{
    QString error;
    return m_file.write(PropertyValueCoding::encodeMap(properties), &error) ? std::nullopt : std::optional(error);
}

void PropertyStorage::remove() const
{
    QFile::remove(m_filePath);
}
