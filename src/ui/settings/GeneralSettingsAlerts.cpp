#include "ui/settings/GeneralSettingsAlerts.h"

#include "ui/kit/UiText.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("GeneralDeviceSettingsViewController", text, comment);
}

const char* const bypassBatteryComment = "Alert bypass battery.";
const char* const firmwareUpdateComment = "Alert firmware update.";
const char* const pairingComment = "Alert remote pairing.";

} // namespace

AlertPresenter::Alert GeneralSettingsAlerts::connectToPowerSource(const QString& lightName)
{
    AlertPresenter::Alert alert;
    alert.style = AlertPresenter::Style::Critical;
    alert.messageText = tr("Connect to Power Source", bypassBatteryComment);
    alert.informativeText = tr("Studio mode cannot be enabled while \"%1\" is powered by battery. Please connect to a "
                               "power source.",
                               bypassBatteryComment)
                                .arg(lightName);
    alert.buttonTitles = {tr("OK")};
    return alert;
}

AlertPresenter::Alert GeneralSettingsAlerts::enableStudioMode(const QString& lightName)
{
    AlertPresenter::Alert alert;
    alert.style = AlertPresenter::Style::Warning;
    alert.messageText = tr("Enable Studio Mode", bypassBatteryComment);
    alert.informativeText = tr("Studio Mode will bypass the battery and \"%1\" will only function when connected to a "
                               "power outlet.\nRemember to disable Studio Mode if you plan to work without a power "
                               "outlet.",
                               bypassBatteryComment)
                                .arg(lightName);
    alert.buttonTitles = {tr("Enable"), tr("Cancel")};
    return alert;
}

AlertPresenter::Alert GeneralSettingsAlerts::lowBattery(const QString& lightName)
{
    AlertPresenter::Alert alert;
    alert.style = AlertPresenter::Style::Critical;
    alert.messageText = tr("Low Battery", firmwareUpdateComment);
    alert.informativeText = tr("Firmware cannot be updated when the battery level is below %1. To continue, please "
                               "connect \"%2\" to a power source.",
                               firmwareUpdateComment)
                                .arg(UiText::percent(firmwareUpdateMinimumBatteryLevel / 100.0), lightName);
    alert.buttonTitles = {tr("OK")};
    return alert;
}

AlertPresenter::Alert GeneralSettingsAlerts::pairingFailed(const QString& lightName, bool pairing)
{
    AlertPresenter::Alert alert;
    alert.style = AlertPresenter::Style::Warning;
    alert.messageText = pairing ? tr("Pairing Could Not Start", pairingComment)
                                : tr("The Remote Could Not Be Unpaired", pairingComment);
    alert.informativeText =
        tr("\"%1\" did not accept the request. Make sure it is switched on and connected, then try again.",
           pairingComment)
            .arg(lightName);
    alert.buttonTitles = {tr("OK")};
    return alert;
}
