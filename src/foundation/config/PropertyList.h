#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Reads property lists (XML or binary) into Qt values: dictionary -> QVariantMap, array -> QVariantList, integer ->
// qint64, real -> double, boolean -> bool, string -> QString, date -> QDateTime (UTC), data -> QByteArray. Nodes of
// other kinds are left out.
class PropertyList final {
public:
    PropertyList() = delete;

    // The root value, or nothing when the bytes are not a property list.
    static std::optional<QVariant> parse(const QByteArray& bytes);

    // The file's root dictionary, or nothing when the file is missing, unreadable, not a property list or its root
    // is not a dictionary.
    static std::optional<QVariantMap> readDictionary(const QString& path);
};
