/*
 * Turns a service or its TXT record into text for a log line. The record is walked as strings that
 * each follow a length byte, and each string is escaped by itself, so one that is not UTF-8 does
 * not change how the others are shown.
 */
#include "devices/dnssd/ServiceText.h"

#include "devices/discovery/NetService.h"
#include "foundation/requests/Utf8Text.h"

#include <optional>

namespace {

QString escaped(const QByteArray& bytes)
{
    QString text;
    const std::optional<QString> utf8 = utf8Text(bytes);
    if (utf8.has_value()) {
        for (const QChar c : *utf8) {
            if (c.isPrint() && c != QLatin1Char('"') && c != QLatin1Char('\\')) {
                text.append(c);
            } else {
                const bool byteSized = c.unicode() < 0x100;
                text.append((byteSized ? QStringLiteral("\\x%1") : QStringLiteral("\\u%1"))
                                .arg(c.unicode(), byteSized ? 2 : 4, 16, QLatin1Char('0')));
            }
        }
        return text;
    }
    for (const char byte : bytes) {
        // A plain char may be signed, and a byte such as 0xFF would then be negative and not come
        // out as \xff.
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F && byte != '"' && byte != '\\') {
            text.append(QLatin1Char(byte));
        } else {
            text.append(QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0')));
        }
    }
    return text;
}

} // namespace

QString serviceDescription(const NetService& service)
{
    QString text = service.name() + QLatin1Char('.') + service.type() + service.domain();
    if (!service.hostName().isEmpty()) {
        // Both values are filled in by one call, so a "%2" inside the host name is not taken for a
        // placeholder.
        text += QStringLiteral(" at %1:%2").arg(service.hostName(), QString::number(service.port()));
    }
    return text;
}

QString txtRecordDescription(const QByteArray& txtRecordData)
{
    if (txtRecordData.isEmpty()) {
        return QStringLiteral("Empty");
    }
    QStringList strings;
    qsizetype position = 0;
    while (position < txtRecordData.size()) {
        // The bytes 03 61 3D 31 give "a=1" and leave position at 4, the next length byte.
        const auto length = static_cast<unsigned char>(txtRecordData.at(position));
        ++position;
        strings.append(QLatin1Char('"') + escaped(txtRecordData.mid(position, length)) + QLatin1Char('"'));
        position += length;
    }
    // mid stops at the end of the data while position moves by the full length: 05 61 62 shows
    // "ab" and leaves position at 6, past the size of 3.
    if (position > txtRecordData.size()) {
        strings.append(QStringLiteral("(cut short)"));
    }
    return strings.join(QLatin1Char(' '));
}
