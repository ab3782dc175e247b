#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>

#include <optional>

// A JSON object kept in a file of the user's own: the folder is made private (0700), the file is written whole through
// QSaveFile and left readable by its owner only (0600), so a crash while writing leaves the previous document and no
// other user of the computer reads the ids inside.
class PrivateJsonFile final {
public:
    explicit PrivateJsonFile(QString filePath);

    // The object in the file, or an empty object when there is no file. Nothing, with the reason, when the file
    // cannot be read, is larger than any document of ours, or holds something other than a JSON object.
    std::optional<Json> read(QString* error = nullptr) const;
    bool write(const Json& object, QString* error = nullptr) const;

private:
    QString m_filePath;
};
