#pragma once

#include "foundation/json/JsonCoding.h"

#include <QByteArray>
#include <QMetaObject>

#include <optional>

// The document of the light's remote-control pairing resource: {"bt-info": {"pairing": n, "pairingStatus": n}},
// where "bt-info" is required and both members may be missing or null.
class PairingBluetoothInfo final {
    Q_GADGET

public:
    PairingBluetoothInfo(std::optional<qint64> pairing, std::optional<qint64> pairingStatus);

    // The temperature flag and brightness limits of the options play no part.
    static Decoded<PairingBluetoothInfo> decode(const QByteArray& bytes, const DecodingOptions& options);
    // The compact body of a pairing upload; an absent member is left out.
    QByteArray encode() const;

    const std::optional<qint64>& pairing() const { return m_pairing; }
    const std::optional<qint64>& pairingStatus() const { return m_pairingStatus; }

private:
    std::optional<qint64> m_pairing;
    std::optional<qint64> m_pairingStatus;
};
