#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <mutex>

// One HID device as the USB transport sees it: its identity, output reports written from any thread, and input
// reports and its removal delivered to handlers on the thread that watches the device (the USB browser thread).
// The Linux backend reads a hidraw node; tests use a fake, since build machines have no HID devices.
//
// Handlers run with the handler lock held, so once removeHandler() returns none of that handler's calls is still
// running; a handler therefore must not add or remove handlers of its own device.
class HidDevice {
public:
    using InputReportHandler = std::function<void(const QByteArray& report)>;
    using RemovalHandler = std::function<void()>;

    HidDevice() = default;
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;
    virtual ~HidDevice();

    virtual quint16 vendorId() const = 0;
    virtual quint16 productId() const = 0;
    virtual quint16 versionNumber() const = 0;
    // The product name; empty when the device has none.
    virtual QString name() const = 0;
    virtual QString serialNumber() const = 0;
    // Where the device is plugged in: tells two devices of the same product apart; 0 when unknown.
    virtual qint32 locationId() const = 0;
    // The largest input report in bytes (with the report identifier where the device uses them); 0 when unknown.
    virtual qint64 maxInputReportSize() const = 0;

    // Opens the device for reports. Returns 0, or the system's error number.
    virtual int open() = 0;
    // Sends one output report; the identifier 0 stands for a device without report identifiers. Returns 0, or
    // the system's error number. Any thread.
    virtual int writeOutputReport(quint8 reportId, const QByteArray& data) = 0;

    // Tokens are positive and never reused.
    int addInputReportHandler(InputReportHandler handler);
    int addRemovalHandler(RemovalHandler handler);
    void removeHandler(int token);

protected:
    void deliverInputReport(const QByteArray& report);
    void deliverRemoval();

private:
    std::mutex m_handlersMutex;
    std::map<int, InputReportHandler> m_inputReportHandlers;
    std::map<int, RemovalHandler> m_removalHandlers;
    int m_nextToken = 1;
};
