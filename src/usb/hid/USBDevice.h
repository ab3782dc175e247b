#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

class HidDevice;

// The record of one attached light's HID device. Built on the USB browser thread and then read on the main thread
// and on its connection's exchange thread; only the response timeout changes after creation (set once by the
// light object built for the device, before its first request).
//
// Two records are equal when location, vendor and product are; name, report size and timeout do not count, so a
// record serves as the key of the device registry.
class USBDevice final {
public:
    using Seconds = std::chrono::duration<double>;

    static constexpr Seconds defaultResponseTimeout{8.0};

    explicit USBDevice(std::shared_ptr<HidDevice> device);
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    quint16 vendorID() const { return m_vendorID; }
    quint16 productID() const { return m_productID; }
    quint16 firmwareVersion() const { return m_firmwareVersion; }
    // The largest input report; the connection sizes its output reports by it as well.
    qint64 reportSize() const { return m_reportSize; }
    const QString& name() const { return m_name; }
    // The location identifier.
    qint32 id() const { return m_id; }
    const std::shared_ptr<HidDevice>& device() const { return m_device; }

    // How long the connection waits for a reply.
    Seconds responseTimeout() const { return Seconds(m_responseTimeout.load()); }
    void setResponseTimeout(Seconds timeout) { m_responseTimeout.store(timeout.count()); }

    bool operator==(const USBDevice& other) const;
    // "<vendor>:<product>:<location>" in decimal, the text the hash is taken of ("4057:188:5").
    QString hashText() const;

private:
    quint16 m_vendorID;
    quint16 m_productID;
    quint16 m_firmwareVersion;
    qint64 m_reportSize;
    QString m_name;
    qint32 m_id;
    // Seconds: the connection's thread reads it while the main thread may set it.
    std::atomic<double> m_responseTimeout{defaultResponseTimeout.count()};
    std::shared_ptr<HidDevice> m_device;
};

size_t qHash(const USBDevice& device, size_t seed = 0);
