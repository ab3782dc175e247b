/*
 * Keeps named records in one JSON file. Both fetch and save read the whole file through m_file on
 * each call, and no parsed copy is held in between. save changes a single entry in what it read
 * and writes everything back, so the other records survive.
 */
#include "telemetry/core/LocalRecordStore.h"

// The file holds {"<record name>": {"recordType": "...", "fields": {"<key>": "<text>", ...}}, ...}; what is not of
// that form is passed over, so a hand-edited file cannot end the program.

LocalRecordStore::LocalRecordStore(QString filePath) : m_file(std::move(filePath)) {}

std::optional<LocalRecordStore::Record> LocalRecordStore::fetch(const QString& recordName,
                                                                const QStringList& desiredKeys, QString* error) const
{
    // Cleared first, so that an old message is not taken for the reason when the record is simply
    // absent.
    if (error != nullptr) {
        error->clear();
    }
    const std::optional<Json> records = m_file.read(error);
    if (!records) {
        return std::nullopt;
    }
    const Json* stored = JsonCoding::member(*records, JsonCoding::toStdString(recordName).c_str());
    if (stored == nullptr || !stored->is_object()) {
        return std::nullopt;
    }
    Record record{JsonCoding::string(*stored, "recordType").value_or(QString()), recordName, {}};
    const Json* fields = JsonCoding::member(*stored, "fields");
    // A desired key without a text value is left out of the result; it does not make the fetch
    // fail.
    for (const QString& key : desiredKeys) {
        if (fields == nullptr) {
            break;
        }
        if (const std::optional<QString> value = JsonCoding::string(*fields, JsonCoding::toStdString(key).c_str())) {
            record.fields.insert(key, *value);
        }
    }
    return record;
}

bool LocalRecordStore::save(const Record& record, QString* error) const
{
    // When reading fails, nothing is written, so the existing file is not replaced by one holding
    // only this record.
    std::optional<Json> records = m_file.read(error);
    if (!records) {
        return false;
    }
    // Built anew, not merged: saving only "a" over a record with "a" and "b" drops "b".
    Json fields = Json::object();
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        fields[JsonCoding::toStdString(it.key())] = JsonCoding::toStdString(it.value());
    }
    (*records)[JsonCoding::toStdString(record.recordName)] = {
        {"recordType", JsonCoding::toStdString(record.recordType)}, {"fields", std::move(fields)}};
    return m_file.write(*records, error);
}
