#pragma once

#include "usb/hid/HidDevice.h"
#include "usb/hid/HidReportDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSocketNotifier>

#include <memory>
#include <mutex>
#include <optional>

// A HID device reached through its hidraw node. Opened, read and closed on the USB browser thread, whose event
// loop reads the input reports; written from the connections' exchange threads. The file descriptor is guarded
// so that a write never meets a descriptor being closed (or already reused) by a removal.
class HidrawDevice final : public HidDevice {
public:
    struct Identity {
        QByteArray deviceNode;
        quint16 vendorId = 0;
        quint16 productId = 0;
        quint16 versionNumber = 0;
        QString name;
        QString serialNumber;
        qint32 locationId = 0;
    };

    // The bus, vendor and product of the "HID_ID" property ("0003:00000FD9:000000BC").
    struct HidId {
        quint16 bus = 0;
        quint16 vendorId = 0;
        quint16 productId = 0;
    };
    static std::optional<HidId> parseHidId(QByteArrayView text);

    // A location identifier from the USB bus number and the port path ("1.4.2"): the bus in the top byte, then
    // one nibble per port, so devices on different ports differ and a device keeps its identifier across replugs.
    static qint32 locationIdFor(int busNumber, QByteArrayView portPath);

    explicit HidrawDevice(Identity identity);
    ~HidrawDevice() override;

    quint16 vendorId() const override { return m_identity.vendorId; }
    quint16 productId() const override { return m_identity.productId; }
    quint16 versionNumber() const override { return m_identity.versionNumber; }
    QString name() const override { return m_identity.name; }
    QString serialNumber() const override { return m_identity.serialNumber; }
    qint32 locationId() const override { return m_identity.locationId; }
    qint64 maxInputReportSize() const override { return m_descriptor.maxInputReportSize(); }
    const HidReportDescriptor& descriptor() const { return m_descriptor; }

    // Opens the node, reads its report descriptor and starts reading input reports on the calling thread.
    int open() override;
    int writeOutputReport(quint8 reportId, const QByteArray& data) override;

    // The node went away: closes it and tells the removal handlers. On the browser thread.
    void remove();
    // Closes the node without telling anyone (the browser stops). On the browser thread.
    void close();

private:
    void readReports();

    const Identity m_identity;
    HidReportDescriptor m_descriptor;
    std::mutex m_fdMutex;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_readBuffer;
};
