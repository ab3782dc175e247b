#include "telemetry/analytics/PropertyStorage.h"

#include <QFile>

PropertyStorage::PropertyStorage(QString filePath) : m_filePath(std::move(filePath)), m_file(m_filePath) {}

std::variant<PropertyMap, QString> PropertyStorage::load() const
{
    QString error;
    const std::optional<Json> object = m_file.read(&error);
    if (!object) {
        return error;
    }
    PropertyMap properties;
    for (const auto& [key, coded] : object->items()) {
        std::optional<PropertyValue> value = PropertyValue::decoded(coded, &error);
        if (!value) {
            return QStringLiteral("%1: %2").arg(JsonCoding::toQString(key), error);
        }
        properties.insert_or_assign(JsonCoding::toQString(key), std::move(*value));
    }
    return properties;
}

std::optional<QString> PropertyStorage::save(const PropertyMap& properties) const
{
    Json object = Json::object();
    for (const auto& [key, value] : properties) {
        object[JsonCoding::toStdString(key)] = value.encoded();
    }
    QString error;
    return m_file.write(object, &error) ? std::nullopt : std::optional(error);
}

void PropertyStorage::remove() const
{
    QFile::remove(m_filePath);
}
