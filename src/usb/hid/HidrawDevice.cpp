/*
 * Connects one hidraw node to the handlers of the base class. open() fetches and parses the report
 * descriptor, then sets up a notifier whose wake-ups make readReports() drain the node and deliver
 * each report. Writers on other threads share only m_fd with this, which is -1 while the node is
 * closed and changes under the mutex that a write holds to its end.
 */
#include "usb/hid/HidrawDevice.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::optional<quint32> hexNumber(QByteArrayView text)
{
    bool ok = false;
    const uint value = text.toByteArray().toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

int closeKeepingErrno(int fd)
{
    // ::close() may overwrite errno, so the error of the call that failed is saved first.
    const int error = errno;
    ::close(fd);
    return error;
}

} // namespace

std::optional<HidrawDevice::HidId> HidrawDevice::parseHidId(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().split(':');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const std::optional<quint32> bus = hexNumber(parts[0]);
    const std::optional<quint32> vendor = hexNumber(parts[1]);
    const std::optional<quint32> product = hexNumber(parts[2]);
    // The fields are read as 32-bit numbers, so 00010000 is refused here rather than cut to 0 by
    // the casts below.
    if (!bus || !vendor || !product || *bus > 0xFFFF || *vendor > 0xFFFF || *product > 0xFFFF) {
        return std::nullopt;
    }
    return HidId{static_cast<quint16>(*bus), static_cast<quint16>(*vendor), static_cast<quint16>(*product)};
}

qint32 HidrawDevice::locationIdFor(int busNumber, QByteArrayView portPath)
{
    // Bus 3 with ports 1.4.2 builds 0x03000000, 0x03100000, 0x03140000 and finally 0x03142000. Six
    // ports fill the lower 24 bits; after them the shift turns negative and the loop stops.
    quint32 location = static_cast<quint32>(busNumber & 0xFF) << 24;
    int shift = 20;
    for (const QByteArray& port : portPath.toByteArray().split('.')) {
        if (shift < 0) {
            break;
        }
        location |= (port.toUInt() & 0xF) << shift;
        shift -= 4;
    }
    return static_cast<qint32>(location);
}

HidrawDevice::HidrawDevice(Identity identity) : m_identity(std::move(identity)) {}

HidrawDevice::~HidrawDevice()
{
    close();
}

int HidrawDevice::open()
{
    // readReports() reads until EAGAIN, which needs O_NONBLOCK: a blocking read would stall the
    // event loop once the queue is empty.
    const int fd = ::open(m_identity.deviceNode.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) {
        return closeKeepingErrno(fd);
    }
    hidraw_report_descriptor descriptor{};
    // HIDIOCGRDESC takes the wanted length from this field, so it is set before the call; the
    // clamp keeps it within the value array that is parsed below.
    descriptor.size = static_cast<quint32>(std::clamp(size, 0, HID_MAX_DESCRIPTOR_SIZE));
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) {
        return closeKeepingErrno(fd);
    }
    m_descriptor = HidReportDescriptor::parse(
        QByteArrayView(reinterpret_cast<const char*>(descriptor.value), static_cast<qsizetype>(descriptor.size)));
    // Room for the largest report hidraw hands over.
    m_readBuffer.resize(HidReportDescriptor::maximumReportSize + 1);
    {
        const std::lock_guard lock(m_fdMutex);
        m_fd = fd;
    }
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The notifier is also the context of its connection, so resetting it in close() ends the
    // callback that captures this.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readReports(); });
    return 0;
}

int HidrawDevice::writeOutputReport(quint8 reportId, const QByteArray& data)
{
    // hidraw takes the report identifier as the first byte, 0 for a device without identifiers.
    QByteArray bytes;
    bytes.reserve(data.size() + 1);
    bytes.append(static_cast<char>(reportId));
    bytes.append(data);

    const std::lock_guard lock(m_fdMutex);
    // After close() a writer finds -1 here and gets ENODEV.
    if (m_fd < 0) {
        return ENODEV;
    }
    for (;;) {
        const ssize_t written = ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        // One write carries one whole report, so a short count is an error and the rest is not
        // sent separately.
        return written == bytes.size() ? 0 : EIO;
    }
}

void HidrawDevice::readReports()
{
    // Only the browser thread reads and closes, so the descriptor needs no lock here.
    for (;;) {
        // One read hands over one report, so the loop goes on until the queue is empty.
        const ssize_t length = ::read(m_fd, m_readBuffer.data(), static_cast<size_t>(m_readBuffer.size()));
        if (length > 0) {
            // Handlers get a copy of the bytes read, since the next read overwrites the buffer.
            deliverInputReport(QByteArray(m_readBuffer.constData(), static_cast<qsizetype>(length)));
            continue;
        }
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // The node failed or ended: the device is going away, and udev's removal follows.
        m_notifier->setEnabled(false);
        return;
    }
}

void HidrawDevice::remove()
{
    // Closing comes first, so writes already fail with ENODEV when the removal handlers run.
    close();
    deliverRemoval();
}

void HidrawDevice::close()
{
    // The notifier goes before its descriptor, so the event loop never watches a closed number. A
    // repeated call, as from the destructor after remove(), finds nothing left to close.
    m_notifier.reset();
    const std::lock_guard lock(m_fdMutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
