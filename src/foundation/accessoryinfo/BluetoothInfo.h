#pragma once

#include "foundation/json/JsonCoding.h"

#include "foundation/lightsettings/RemoteControlInfo.h"

#include <QObject>

#include <memory>

// The pairing state of a light's Bluetooth remote control, reported inside its accessory info. The pairing flow
// writes paired and pairing while it runs.
class BluetoothInfo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BluetoothInfo)
    Q_PROPERTY(PairedState paired READ paired WRITE setPaired NOTIFY pairedChanged)
    Q_PROPERTY(PairingState pairing READ pairing WRITE setPairing NOTIFY pairingChanged)
    Q_PROPERTY(BroadcastMode broadcastMode READ broadcastMode WRITE setBroadcastMode NOTIFY broadcastModeChanged)
    Q_PROPERTY(RemoteControlInfo* remoteControl READ remoteControl NOTIFY remoteControlChanged)

public:
    enum class PairedState { NotReported = -1, NotPaired = 0, Paired = 1 };
    Q_ENUM(PairedState)
    enum class PairingState { NotReported = -1, NotPairing = 0, Pairing = 1 };
    Q_ENUM(PairingState)
    // The light defines the meaning of its broadcast modes.
    enum class BroadcastMode { Mode0 = 0, Mode1 = 1 };
    Q_ENUM(BroadcastMode)

    // Nothing inside the object fails it: odd members take their fallback values. The options are not used.
    static Decoded<BluetoothInfo> decode(const QByteArray& bytes, const DecodingOptions& options);
    static Decoded<BluetoothInfo> fromJson(const Json& json);

    // The copy gets its own copy of the remote-control record.
    std::unique_ptr<BluetoothInfo> copy() const;
    bool isEqual(const BluetoothInfo& other) const;

    PairedState paired() const { return m_paired; }
    void setPaired(PairedState paired);
    PairingState pairing() const { return m_pairing; }
    void setPairing(PairingState pairing);
    BroadcastMode broadcastMode() const { return m_broadcastMode; }
    void setBroadcastMode(BroadcastMode broadcastMode);
    const RemoteControlInfo* remoteControl() const { return m_remoteControl.get(); }
    RemoteControlInfo* remoteControl() { return m_remoteControl.get(); }
    void setRemoteControl(std::unique_ptr<RemoteControlInfo> remoteControl);

signals:
    void pairedChanged();
    void pairingChanged();
    void broadcastModeChanged();
    void remoteControlChanged();

private:
    BluetoothInfo(PairedState paired, PairingState pairing, BroadcastMode broadcastMode,
                  std::unique_ptr<RemoteControlInfo> remoteControl);

    PairedState m_paired;
    PairingState m_pairing;
    BroadcastMode m_broadcastMode;
    std::unique_ptr<RemoteControlInfo> m_remoteControl;
};
