/*
 * Runs a thread that keeps a map of open hidraw nodes in step with udev. run() subscribes to udev
 * events, then lists the nodes already present, and feeds both into one AttachedDevices object.
 * Its add() filters and opens a node and passes the device to the arrival handler; its remove()
 * closes the device and tells that device's own handlers. The map and the monitor are used on that
 * thread alone and need no lock. stop() ends the event loop and waits while run() closes what is
 * still open.
 */
#include "usb/hid/UdevHidBrowser.h"

#include "foundation/logging/Logger.h"
#include "platform/ThreadSignalStack.h"
#include "usb/frames/USBDeviceConnectionError.h"
#include "usb/hid/HidrawDevice.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace {

constexpr quint16 usbBus = 0x0003;

// The overload for the handle type picks the matching unref call. unique_ptr skips the deleter for
// null, so a failed udev call needs no cleanup of its own.
struct UdevDeleter {
    void operator()(udev* handle) const { udev_unref(handle); }
    void operator()(udev_monitor* handle) const { udev_monitor_unref(handle); }
    void operator()(udev_enumerate* handle) const { udev_enumerate_unref(handle); }
    void operator()(udev_device* handle) const { udev_device_unref(handle); }
};
template <typename T> using UdevPointer = std::unique_ptr<T, UdevDeleter>;

// A missing property or attribute arrives as null and becomes an empty view, which later converts
// to 0 or an empty string. The view borrows udev's characters, so it must not outlive the device
// they came from.
QByteArrayView text(const char* value)
{
    return value != nullptr ? QByteArrayView(value, static_cast<qsizetype>(std::strlen(value))) : QByteArrayView();
}

QString browserLog(const QString& message)
{
    return QStringLiteral("USBDeviceBrowser.%1: %2").arg(QStringLiteral("run()"), message);
}

// The identity of a hidraw node of a USB device, read from its "hid" and "usb_device" ancestors.
std::optional<HidrawDevice::Identity> identityOf(udev_device* node)
{
    // Both parents belong to the node and are released with it, so they are held as plain pointers
    // and never unreferenced here.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device");
    const char* deviceNode = udev_device_get_devnode(node);
    if (hid == nullptr || usb == nullptr || deviceNode == nullptr) {
        return std::nullopt;
    }
    const std::optional<HidrawDevice::HidId> hidId =
        HidrawDevice::parseHidId(text(udev_device_get_property_value(hid, "HID_ID")));
    if (!hidId || hidId->bus != usbBus) {
        return std::nullopt;
    }
    HidrawDevice::Identity identity;
    identity.deviceNode = QByteArray(deviceNode);
    identity.vendorId = hidId->vendorId;
    identity.productId = hidId->productId;
    // The attribute is hexadecimal text: "0200" becomes 0x0200, and a missing one becomes 0.
    identity.versionNumber =
        static_cast<quint16>(text(udev_device_get_sysattr_value(usb, "bcdDevice")).toByteArray().toUInt(nullptr, 16));
    identity.name = QString::fromUtf8(text(udev_device_get_sysattr_value(usb, "product")));
    identity.serialNumber = QString::fromUtf8(text(udev_device_get_sysattr_value(usb, "serial")));
    // Without bus number and port path the location comes out as 0, the value for an unknown one.
    const int busNumber = text(udev_device_get_sysattr_value(usb, "busnum")).toByteArray().toInt();
    identity.locationId = HidrawDevice::locationIdFor(busNumber, text(udev_device_get_sysattr_value(usb, "devpath")));
    return identity;
}

// The open hidraw nodes of one run of the browser thread, by sysfs path.
class AttachedDevices final {
public:
    // Both arguments are kept as references and must outlive this object. In run() they are a
    // member of the browser and the handler owned by the thread's function.
    AttachedDevices(const QList<USBDeviceInfo>& deviceInfos, const HidBrowser::ArrivalHandler& arrived)
        : m_deviceInfos(deviceInfos), m_arrived(arrived)
    {
    }
    AttachedDevices(const AttachedDevices&) = delete;
    AttachedDevices& operator=(const AttachedDevices&) = delete;

    ~AttachedDevices()
    {
        // Others may still share a device, so its node is closed here rather than when the last
        // owner lets go. The removal handlers are not called.
        for (const auto& [path, device] : m_devices) {
            device->close();
        }
    }

    void add(udev_device* node)
    {
        const QByteArray path(udev_device_get_syspath(node));
        const std::optional<HidrawDevice::Identity> identity = identityOf(node);
        // Vendor and product are compared before opening, so nodes of other products are never
        // opened. The usage is known only once open() has read the report descriptor, hence the
        // second match below.
        if (m_devices.count(path) != 0 || !identity || !matchesProduct(*identity)) {
            return;
        }
        auto device = std::make_shared<HidrawDevice>(*identity);
        // A node that fails to open is not entered in the map, so a later "add" for the same path
        // tries again.
        if (const int error = device->open(); error != 0) {
            LD_LOG(Error, Usb,
                   QStringLiteral("could not open %1: %2")
                       .arg(QString::fromUtf8(identity->deviceNode), ioReturnName(error)));
            return;
        }
        const HidReportDescriptor& descriptor = device->descriptor();
        const bool matches = std::any_of(m_deviceInfos.begin(), m_deviceInfos.end(), [&](const USBDeviceInfo& info) {
            return info.matches(identity->vendorId, identity->productId, descriptor.usagePage(), descriptor.usage());
        });
        if (!matches) {
            device->close();
            return;
        }
        m_devices.emplace(path, device);
        // Input reports are read by this thread's event loop, which waits while the handler runs;
        // a report handler added directly in it is in place for the first report.
        m_arrived(device);
    }

    void remove(udev_device* node)
    {
        const auto found = m_devices.find(QByteArray(udev_device_get_syspath(node)));
        // Nodes that were filtered out or failed to open are not in the map, so their removal is
        // ignored.
        if (found == m_devices.end()) {
            return;
        }
        // This copy keeps the device alive through its removal handlers, as the map may have held
        // the last reference.
        const std::shared_ptr<HidrawDevice> device = found->second;
        m_devices.erase(found);
        device->remove();
    }

private:
    bool matchesProduct(const HidrawDevice::Identity& identity) const
    {
        return std::any_of(m_deviceInfos.begin(), m_deviceInfos.end(), [&](const USBDeviceInfo& info) {
            return info.vendorId == identity.vendorId && info.productId == identity.productId;
        });
    }

    const QList<USBDeviceInfo>& m_deviceInfos;
    const HidBrowser::ArrivalHandler& m_arrived;
    std::map<QByteArray, std::shared_ptr<HidrawDevice>> m_devices;
};

} // namespace

UdevHidBrowser::UdevHidBrowser(QList<USBDeviceInfo> deviceInfos) : m_deviceInfos(std::move(deviceInfos)) {}

UdevHidBrowser::~UdevHidBrowser()
{
    stop();
}

void UdevHidBrowser::start(ArrivalHandler arrived)
{
    // An earlier run must end first: replacing m_thread would otherwise destroy a QThread that is
    // still running, which Qt treats as fatal.
    stop();
    m_thread.reset(QThread::create([this, arrived = std::move(arrived)] { run(arrived); }));
    m_thread->setObjectName(QStringLiteral("com.trandel.usb-browser"));
    m_thread->start();
}

void UdevHidBrowser::stop()
{
    if (m_thread) {
        // quit() only asks the event loop to end; wait() returns once run() has, so the thread
        // object can then be deleted. Call this from another thread, since a thread cannot wait
        // for its own end.
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }
}

void UdevHidBrowser::run(const ArrivalHandler& arrived)
{
    ThreadSignalStack::prepareThisThread();
    // Cleared so that the message below does not show a stale error if a udev call fails without
    // setting errno.
    errno = 0;
    UdevPointer<udev> context(udev_new());
    // The "udev" source reports a device after the udev daemon has applied its rules, which
    // include the node's permissions; the kernel's own events come earlier.
    UdevPointer<udev_monitor> monitor(context ? udev_monitor_new_from_netlink(context.get(), "udev") : nullptr);
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0) {
        LD_LOG(Error, General, browserLog(QStringLiteral("could not open IOHIDManager: ") + ioReturnName(errno)));
        return;
    }

    // Declared before the notifier, whose callback refers to it, so that the notifier is destroyed
    // first.
    AttachedDevices devices(m_deviceInfos, arrived);

    // Watching starts before the listing, so a device plugged in meanwhile is not missed; one listed and then
    // reported again is taken once.
    QSocketNotifier notifier(udev_monitor_get_fd(monitor.get()), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [&] {
        // One wake-up may stand for several queued events, so they are taken until none is left.
        // Actions other than "add" and "remove" are dropped.
        while (UdevPointer<udev_device> node{udev_monitor_receive_device(monitor.get())}) {
            const QByteArrayView action = text(udev_device_get_action(node.get()));
            if (action == "add") {
                devices.add(node.get());
            } else if (action == "remove") {
                devices.remove(node.get());
            }
        }
    });

    UdevPointer<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    // A failed listing does not end the thread: devices plugged in later still arrive through the
    // monitor.
    if (enumeration && udev_enumerate_add_match_subsystem(enumeration.get(), "hidraw") >= 0 &&
        udev_enumerate_scan_devices(enumeration.get()) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
        {
            UdevPointer<udev_device> node{udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry))};
            // The node may have vanished since the scan, which leaves a null device here.
            if (node) {
                devices.add(node.get());
            }
        }
    }

    // QThread::quit() ends this loop, also when it comes before the loop starts.
    QEventLoop loop;
    // Events queued during the listing are handled from here on; an "add" for a path already in
    // the map is then ignored.
    loop.exec();

    LD_LOG(Debug, General, browserLog(QStringLiteral("thread terminated")));
}
