/*
 * Copies a device's identity and report size into a record once, so that comparing and hashing
 * records never calls the device.
 */
#include "usb/hid/USBDevice.h"

#include "usb/hid/HidDevice.h"

#include <QHash>

// The device must not be null, and its report size must be known by now, as it is not read again.
// Members initialise in declaration order, which puts the move of the pointer after the reads
// through it.
USBDevice::USBDevice(std::shared_ptr<HidDevice> device)
    : m_vendorID(device->vendorId()), m_productID(device->productId()), m_firmwareVersion(device->versionNumber()),
      m_reportSize(device->maxInputReportSize()), m_name(device->name()), m_id(device->locationId()),
      m_device(std::move(device))
{
}

bool USBDevice::operator==(const USBDevice& other) const
{
    return m_id == other.m_id && m_vendorID == other.m_vendorID && m_productID == other.m_productID;
}

QString USBDevice::hashText() const
{
    return QStringLiteral("%1:%2:%3").arg(m_vendorID).arg(m_productID).arg(m_id);
}

size_t qHash(const USBDevice& device, size_t seed)
{
    return qHash(device.hashText(), seed);
}
