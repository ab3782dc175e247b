#include "usb/browser/USBDeviceBrowser.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "usb/hid/HidBrowser.h"
#include "usb/hid/HidDevice.h"
#include "usb/hid/USBDevice.h"

#include <QPointer>
#include <QVariant>

#include <atomic>

namespace {

constexpr quint16 lightVendorId = 0x0FD9;
constexpr quint16 lightProductIdA0 = 0x00A0;
constexpr quint16 lightProductIdBC = 0x00BC;

} // namespace

const QString USBDeviceBrowser::deviceConnected = QStringLiteral("USBDeviceConnected");
const QString USBDeviceBrowser::deviceDisconnected = QStringLiteral("USBDeviceDisconnected");
const QString USBDeviceBrowser::dataReceived = QStringLiteral("USBDeviceDataReceived");

// One run of the watch. The handlers given to the devices hold it; once the watch has stopped they do nothing,
// even while a device they were given to lives on (held by a light, or announced again by the next run).
struct USBDeviceBrowser::Watch {
    QPointer<USBDeviceBrowser> browser;
    std::atomic<bool> active{true};
};

QList<USBDeviceInfo> USBDeviceBrowser::lightDeviceInfos()
{
    return {USBDeviceInfo{lightVendorId, lightProductIdA0, 0, std::nullopt, std::nullopt},
            USBDeviceInfo{lightVendorId, lightProductIdBC, 0, std::nullopt, std::nullopt}};
}

USBDeviceBrowser::USBDeviceBrowser(QList<USBDeviceInfo> deviceInfos, std::unique_ptr<HidBrowser> hidBrowser,
                                   NotificationCenter& notificationCenter, QObject* parent)
    : QObject(parent), m_deviceInfos(std::move(deviceInfos)), m_hidBrowser(std::move(hidBrowser)),
      m_notificationCenter(notificationCenter)
{
}

USBDeviceBrowser::~USBDeviceBrowser()
{
    stop();
}

void USBDeviceBrowser::start()
{
    MainThread::assertMainThread("USBDeviceBrowser::start");
    stop();
    auto watch = std::make_shared<Watch>();
    watch->browser = this;
    m_watch = watch;
    m_hidBrowser->start([watch](const std::shared_ptr<HidDevice>& device) { attached(watch, device); });
}

void USBDeviceBrowser::stop()
{
    MainThread::assertMainThread("USBDeviceBrowser::stop");
    if (!m_watch) {
        return;
    }
    m_hidBrowser->stop();
    // Events of this run still on their way to the main thread are dropped with it.
    m_watch->active.store(false);
    m_watch.reset();
}

void USBDeviceBrowser::attached(const std::shared_ptr<Watch>& watch, const std::shared_ptr<HidDevice>& device)
{
    auto usbDevice = std::make_shared<USBDevice>(device);
    const qint32 id = usbDevice->id();
    // The handlers hold the watch, not the device: the device is released once its light lets go of it.
    device->addInputReportHandler([watch, id](const QByteArray& report) {
        if (watch->active.load()) {
            post(watch, dataReceived, {{QStringLiteral("id"), id}, {QStringLiteral("data"), report}});
        }
    });
    device->addRemovalHandler([watch, id] {
        if (watch->active.load()) {
            post(watch, deviceDisconnected, {{QStringLiteral("id"), id}});
        }
    });
    post(watch, deviceConnected, {{QStringLiteral("device"), QVariant::fromValue(std::move(usbDevice))}});
}

void USBDeviceBrowser::post(const std::shared_ptr<Watch>& watch, const QString& name, const QVariantMap& userInfo)
{
    MainThread::runOnMain([watch, name, userInfo] {
        if (watch->active.load() && watch->browser) {
            watch->browser->m_notificationCenter.post(name, watch->browser, userInfo);
        }
    });
}
