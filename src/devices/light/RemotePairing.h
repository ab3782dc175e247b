#pragma once

#include "foundation/accessoryinfo/BluetoothInfo.h"
#include "foundation/requests/TransportError.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DocumentExchange;
class LightDevice;
class PairingBluetoothInfo;

// Pairing a light with its Bluetooth remote control: what the interface shows of the remote, derived from the
// Bluetooth record of the light's working accessory info, and the requests that start and end pairing. The light
// keeps the properties; this object computes them and makes the light announce their changes.
//
// Main thread only; it lives as long as its light.
class RemotePairing final {
public:
    using PairingCompletion =
        std::function<void(std::optional<BluetoothInfo::PairingState> state, const std::optional<TransportError>&)>;

    // The documents are the light's own, the only way in to its records for writing.
    RemotePairing(LightDevice& light, DocumentExchange& documents);
    ~RemotePairing();
    RemotePairing(const RemotePairing&) = delete;
    RemotePairing& operator=(const RemotePairing&) = delete;

    // See LightDevice for these.
    bool isPairingRemote() const;
    void setIsPairingRemote(bool pairing);
    bool isRemotePaired() const;
    bool isRemoteConnected() const;
    std::optional<QString> pairingActionLocalizedString() const;
    std::optional<QString> pairedStateLocalizedString() const;
    std::optional<QString> connectedRemoteControlImageName() const;
    QImage connectedRemoteControlImage() const;
    std::optional<QString> remoteControlTooltip() const;
    void requestSetBluetoothPairing(const PairingBluetoothInfo& pairingInfo, std::function<void()> completionHandler);
    void requestGetBLEPairing(PairingCompletion completionHandler);
    void requestSetBLEPairing(std::function<void()> completionHandler);
    void requestDisconnectBLEPairing(std::function<void()> completionHandler);
    void logLastMeasuredLuxValue();

private:
    // Makes the pairing properties announce changes of the working Bluetooth record.
    void observe();
    BluetoothInfo* workingBluetoothInfo() const;

    LightDevice& m_light;
    DocumentExchange& m_documents;
    // The context object of the observations; dropping it ends them.
    std::unique_ptr<QObject> m_observers;
};
