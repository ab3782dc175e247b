#pragma once

#include <QByteArray>

// One input report holding one frame of any type byte, as a light sends it, padded with zeros to the report size.
inline QByteArray usbTestFrame(quint8 index, quint8 count, quint8 type, const QByteArray& payload = {},
                               qsizetype reportSize = 64)
{
    const auto length = static_cast<quint16>(payload.size());
    QByteArray report;
    report.append('\x02').append(static_cast<char>(index)).append(static_cast<char>(count));
    report.append(static_cast<char>(type)).append(static_cast<char>(length & 0xFF));
    report.append(static_cast<char>(length >> 8)).append(payload).append('\x03');
    if (report.size() < reportSize) {
        report.append(reportSize - report.size(), '\0');
    }
    return report;
}
