/*
 * Builds the alerts of the general settings tab as plain values: each function fills in a style, a
 * title, an explanation and button titles, and returns the result without showing it or touching
 * the light. All of them end in one helper, which supplies a single "OK" button unless the caller
 * lists others. The two pairing notices first pass through a second helper that picks their shared
 * title. Nothing is kept between calls.
 */
#include "ui/settings/GeneralSettingsAlerts.h"

#include "ui/kit/TextContext.h"
#include "ui/kit/UiText.h"

namespace {

// Every text here, the default "OK" too, is requested under this one context, which is the tab's
// class name rather than this class's.
constexpr TextContext alertText{"GeneralDeviceSettingsViewController"};

// These go along with the titles and messages of one alert group; the button titles are requested
// without them.
const char* const bypassBatteryComment = "Alert bypass battery.";
const char* const firmwareUpdateComment = "Alert firmware update.";
const char* const pairingComment = "Alert remote pairing.";

// Every alert of the tab names its buttons in the tab's own words, "OK" included.
AlertPresenter::Alert tabAlert(AlertPresenter::Style style, const QString& message, const QString& informative,
                               const QStringList& buttons = {alertText("OK")})
{
    AlertPresenter::Alert alert;
    alert.style = style;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.buttonTitles = buttons;
    return alert;
}

// The notice of a pairing request that came to nothing, saying why.
AlertPresenter::Alert pairingAlert(bool pairing, const QString& why)
{
    // The flag chooses only the title: true means pairing was being started, false that it was
    // being ended. The reason arrives with the light's name already filled in.
    return tabAlert(AlertPresenter::Style::Warning,
                    pairing ? alertText("Pairing Could Not Start", pairingComment)
                            : alertText("The Remote Could Not Be Unpaired", pairingComment),
                    why);
}

} // namespace

AlertPresenter::Alert GeneralSettingsAlerts::connectToPowerSource(const QString& lightName)
{
    return tabAlert(AlertPresenter::Style::Critical, alertText("Connect to Power Source", bypassBatteryComment),
                    alertText("Studio mode cannot be enabled while \"%1\" is powered by battery. Please connect to a "
                              "power source.",
                              bypassBatteryComment)
                        .arg(lightName));
}

AlertPresenter::Alert GeneralSettingsAlerts::enableStudioMode(const QString& lightName)
{
    // The list replaces the default "OK", with "Enable" at index 0 and "Cancel" at index 1.
    return tabAlert(AlertPresenter::Style::Warning, alertText("Enable Studio Mode", bypassBatteryComment),
                    alertText("Studio Mode will bypass the battery and \"%1\" will only function when connected to a "
                              "power outlet.\nRemember to disable Studio Mode if you plan to work without a power "
                              "outlet.",
                              bypassBatteryComment)
                        .arg(lightName),
                    {alertText("Enable"), alertText("Cancel")});
}

AlertPresenter::Alert GeneralSettingsAlerts::lowBattery(const QString& lightName)
{
    // Both values go into one arg call, so a light named "%1" keeps its name; chained calls could
    // replace markers inside inserted text. Dividing by 100.0 turns the level 20 into 0.2, where
    // an integer division would give 0.
    return tabAlert(AlertPresenter::Style::Critical, alertText("Low Battery", firmwareUpdateComment),
                    alertText("Firmware cannot be updated when the battery level is below %1. To continue, please "
                              "connect \"%2\" to a power source.",
                              firmwareUpdateComment)
                        .arg(UiText::percent(firmwareUpdateMinimumBatteryLevel / 100.0), lightName));
}

AlertPresenter::Alert GeneralSettingsAlerts::pairingFailed(const QString& lightName, bool pairing)
{
    return pairingAlert(pairing, alertText("\"%1\" did not accept the request. Make sure it is switched on and "
                                           "connected, then try again.",
                                           pairingComment)
                                     .arg(lightName));
}

AlertPresenter::Alert GeneralSettingsAlerts::pairingNotSent(const QString& lightName, bool pairing)
{
    return pairingAlert(pairing, alertText("Lumidock cannot reach \"%1\" yet, so the request was not sent. Make "
                                           "sure it is switched on and connected, then try again.",
                                           pairingComment)
                                     .arg(lightName));
}
