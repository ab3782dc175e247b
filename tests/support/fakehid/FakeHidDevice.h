#pragma once

#include "usb/hid/HidDevice.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A HID device played by a test. It records every output report and hands input reports and its removal to the
// handlers on a thread of its own named like the USB browser thread, as a real device's reports arrive. A reply
// script may answer each written report with input reports, the way a light answers a request.
class FakeHidDevice final : public HidDevice {
public:
    struct Identity {
        quint16 vendorId = 0x0FD9;
        quint16 productId = 0x00BC;
        quint16 versionNumber = 0x0100;
        QString name = QStringLiteral("Light");
        QString serialNumber = QStringLiteral("SN0001");
        qint32 locationId = 0x01100000;
        qint64 maxInputReportSize = 64;
    };

    // Called on the writing thread with each output report (without the identifier); what it returns is
    // delivered as input reports, in order, once the write has returned.
    using ReplyScript = std::function<std::vector<QByteArray>(const QByteArray& report)>;

    FakeHidDevice();
    explicit FakeHidDevice(Identity identity);
    ~FakeHidDevice() override;

    quint16 vendorId() const override { return m_identity.vendorId; }
    quint16 productId() const override { return m_identity.productId; }
    quint16 versionNumber() const override { return m_identity.versionNumber; }
    QString name() const override { return m_identity.name; }
    QString serialNumber() const override { return m_identity.serialNumber; }
    qint32 locationId() const override { return m_identity.locationId; }
    qint64 maxInputReportSize() const override { return m_identity.maxInputReportSize; }

    int open() override;
    int writeOutputReport(quint8 reportId, const QByteArray& data) override;

    // The error number open() and writes answer with (0: success).
    void setOpenError(int error);
    void setWriteError(int error);
    void setReplyScript(ReplyScript script);

    // Output reports written so far, with the identifier each was written with.
    std::vector<std::pair<quint8, QByteArray>> writtenReports() const;

    // Delivers on the device's thread and returns once the handlers have run.
    void sendInputReports(const std::vector<QByteArray>& reports);
    void unplug();

private:
    void onDeviceThread(const std::function<void()>& function);

    const Identity m_identity;
    mutable std::mutex m_mutex;
    int m_openError = 0;
    int m_writeError = 0;
    ReplyScript m_script;
    std::vector<std::pair<quint8, QByteArray>> m_written;
    QThread m_thread;
    std::unique_ptr<QObject> m_threadContext;
};
