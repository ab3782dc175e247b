#pragma once

#include <QByteArrayView>

#include <optional>

// What the USB transport needs from a HID report descriptor: the largest input report and the usage of the
// device's first top-level collection.
class HidReportDescriptor final {
public:
    // hidraw never hands over a larger report, so a descriptor claiming more is not believed.
    static constexpr qint64 maximumReportSize = 16384;

    // Reads the items up to the end or to the first truncated item; never fails.
    static HidReportDescriptor parse(QByteArrayView descriptor);

    // Report Size × Report Count of the input items of each report, in whole bytes, plus one byte for the report
    // identifier where the device uses identifiers; the largest over all reports, at most maximumReportSize.
    qint64 maxInputReportSize() const { return m_maxInputReportSize; }
    std::optional<quint16> usagePage() const { return m_usagePage; }
    std::optional<quint16> usage() const { return m_usage; }

private:
    qint64 m_maxInputReportSize = 0;
    std::optional<quint16> m_usagePage;
    std::optional<quint16> m_usage;
};
