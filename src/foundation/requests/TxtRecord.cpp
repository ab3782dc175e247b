#include "foundation/requests/TxtRecord.h"

#include "foundation/requests/Utf8Text.h"

namespace {

// A key is printable US-ASCII other than "=" (RFC 6763, 6.4).
bool isValidKey(const QByteArray& key)
{
    if (key.isEmpty()) {
        return false;
    }
    for (const char c : key) {
        if (c < 0x20 || c > 0x7E || c == '=') {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> txtRecordValue(const QByteArray& txtRecordData, const QString& key)
{
    qsizetype position = 0;
    while (position < txtRecordData.size()) {
        const auto length = static_cast<unsigned char>(txtRecordData.at(position));
        ++position;
        // A string that runs past the end of the data ends the record; what came before still counts.
        if (length > txtRecordData.size() - position) {
            break;
        }
        const QByteArray entry = txtRecordData.mid(position, length);
        position += length;

        const qsizetype separator = entry.indexOf('=');
        const QByteArray entryKey = separator < 0 ? entry : entry.left(separator);
        // Keys compare without regard to case, and only the first entry of a key counts (RFC 6763, 6.4);
        // entries without a usable key are skipped.
        if (!isValidKey(entryKey) || QString::fromLatin1(entryKey).compare(key, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (separator < 0) {
            return std::nullopt;
        }
        return utf8Text(entry.mid(separator + 1));
    }
    return std::nullopt;
}
