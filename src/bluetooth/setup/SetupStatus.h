#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"
#include "bluetooth/records/BluetoothWiFiCredential.h"
#include "bluetooth/records/BluetoothWiFiScan.h"
#include "platform/Timer.h"

#include <QUuid>

#include <array>
#include <memory>
#include <optional>

class CertificateManager;

// One light's progress through the set-up, kept from its first use until the manager stops; it outlives a
// disconnect, so a light found again resumes where it was. Its timers die with it.
struct SetupStatus {
    explicit SetupStatus(const QUuid& peripheralIdentifier);
    SetupStatus(const SetupStatus&) = delete;
    SetupStatus& operator=(const SetupStatus&) = delete;
    ~SetupStatus();

    QUuid peripheralIdentifier;
    std::optional<BluetoothDeviceInfo::CertificateInstallationState> certificateInstallationState;
    // The authority issuing this light's items; released once the light holds them all, which clears the server
    // key from memory.
    std::unique_ptr<CertificateManager> certificateManager;
    // Uploads since the light was last asked for its certificates at the start of a set-up run.
    int uploadCount = 0;
    // The networks the light reported; absent until its first scan part.
    std::optional<BluetoothWiFiScan> wifiScan;
    std::optional<BluetoothWiFiCredential> wifiCredential;
    std::optional<std::array<quint8, 4>> ipAddresse;
    // True when the light lacks the failure-timer marker and so needs our own time limit on its join.
    std::optional<bool> needWiFiCredentialFailedTimer;
    std::unique_ptr<Timer> wiFiCredentialFailedTimer;
    std::unique_ptr<Timer> statePollTimer;
};
