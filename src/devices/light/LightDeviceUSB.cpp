// The USB side of a light: construction for an attached HID device, its root URL and its request channel.

#include "devices/light/LightDevice.h"

#include "usb/connection/USBDeviceConnection.h"
#include "usb/hid/USBDevice.h"

#include <QPointer>

LightDevice::LightDevice(DeviceManagement& manager, std::shared_ptr<USBDevice> usbDevice, QObject* parent)
    : LightDevice(manager, std::nullopt, parent)
{
    m_usbDevice = std::move(usbDevice);
}

QString LightDevice::usbBaseURL() const
{
    // Never reaches a network: the connection sends only the path and query of each request.
    return QStringLiteral("http://usb-%1").arg(static_cast<quint32>(m_usbDevice->id()), 0, 16);
}

RequestSendable* LightDevice::usbDeviceConnection()
{
    if (!m_usbConnection) {
        // Set here rather than at construction, where a product class's timeout cannot be asked for yet; this is
        // still before the light's first request.
        m_usbDevice->setResponseTimeout(usbResponseTimeout());
        QPointer<LightDevice> self(this);
        m_usbConnection =
            std::make_unique<USBDeviceConnection>(m_usbDevice, [self](RequestUrl url, const QByteArray& json) {
                if (self) {
                    self->handleReceivedData(url, json, ReceivedDataSource::usb);
                }
            });
    }
    return m_usbConnection.get();
}

void LightDevice::setAwaitingRestart(bool awaiting)
{
    if (awaiting == m_awaitingRestart) {
        return;
    }
    m_awaitingRestart = awaiting;
    emit awaitingRestartChanged();
}
