#pragma once

#include "ui/kit/AlertPresenter.h"

#include <QString>

// The questions and notices of the general settings tab. The light's name is put into each text as a whole, never
// read as part of a format.
class GeneralSettingsAlerts final {
public:
    GeneralSettingsAlerts() = delete;

    // Studio mode asked for while the light runs on its battery: it cannot be switched on.
    static AlertPresenter::Alert connectToPowerSource(const QString& lightName);
    // Studio mode asked for on mains power: "Enable" or "Cancel".
    static AlertPresenter::Alert enableStudioMode(const QString& lightName);
    // A firmware update asked for while the light's battery is too low for it.
    static AlertPresenter::Alert lowBattery(const QString& lightName);
    // The light did not take the start (or the end) of pairing with its remote.
    static AlertPresenter::Alert pairingFailed(const QString& lightName, bool pairing);
    // The start (or the end) of pairing could not be sent: the light cannot be reached yet.
    static AlertPresenter::Alert pairingNotSent(const QString& lightName, bool pairing);

    // The battery level below which a light on its battery is not updated, in percent.
    static constexpr int firmwareUpdateMinimumBatteryLevel = 20;
};
