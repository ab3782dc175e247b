#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text value of one key of a DNS-SD TXT record, given in its wire form (a sequence of length-prefixed
// "key=value" strings, as the resolver hands it over). Nothing when the record holds no such key, the key has no
// value, or the value is not valid UTF-8.
std::optional<QString> txtRecordValue(const QByteArray& txtRecordData, const QString& key);
