#pragma once

#include "telemetry/core/PrivateJsonFile.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A small database of named records with text fields, kept in one private file of the data folder. It holds the
// user's record, which carries the user id; the store is local to this computer.
class LocalRecordStore final {
public:
    struct Record final {
        QString recordType;
        QString recordName;
        QMap<QString, QString> fields;

        bool operator==(const Record& other) const = default;
    };

    explicit LocalRecordStore(QString filePath);

    // The record of that name with only the wanted fields, or nothing when there is none. When the store cannot be
    // read the result is nothing too, and the error (empty otherwise) says why.
    std::optional<Record> fetch(const QString& recordName, const QStringList& desiredKeys, QString* error) const;
    // Adds the record or replaces the one of the same name.
    bool save(const Record& record, QString* error) const;

private:
    PrivateJsonFile m_file;
};
