/*
 * Scene support and script rendering are constants here, while fast scene switching follows the
 * running firmware build and stays false until that is known.
 */
#include "devices/products/StranoQuenDevice.h"

#include "devices/products/ProductRules.h"

QString StranoQuenDevice::typeName() const
{
    return tr("Strano Quen");
}

QString StranoQuenDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Strano_Quen");
}

bool StranoQuenDevice::supportsScenes() const
{
    return true;
}

bool StranoQuenDevice::useJavascriptScenes() const
{
    return true;
}

bool StranoQuenDevice::fastSwitchesJavascriptScenes() const
{
    return runsFirmwareBuildAtLeast(*this, 150);
}
