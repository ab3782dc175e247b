/*
 * Converts the pairing document to and from two optional numbers: decoding unwraps "bt-info" or
 * answers a DecodeError, and encoding wraps it again.
 */
#include "devices/light/PairingBluetoothInfo.h"

PairingBluetoothInfo::PairingBluetoothInfo(std::optional<qint64> pairing, std::optional<qint64> pairingStatus)
    : m_pairing(pairing), m_pairingStatus(pairingStatus)
{
}

Decoded<PairingBluetoothInfo> PairingBluetoothInfo::decode(const QByteArray& bytes, const DecodingOptions&)
{
    QString error;
    const std::optional<Json> json = JsonCoding::parse(bytes, &error);
    if (!json) {
        return DecodeError{error};
    }
    // The root is tested first because only an object has members to look up; a null "bt-info" is
    // refused like a missing one.
    const Json* info = json->is_object() ? JsonCoding::member(*json, "bt-info") : nullptr;
    if (!info || !info->is_object()) {
        return DecodeError{QStringLiteral("no object under \"bt-info\"")};
    }
    return std::make_unique<PairingBluetoothInfo>(JsonCoding::integer(*info, "pairing"),
                                                  JsonCoding::integer(*info, "pairingStatus"));
}

QByteArray PairingBluetoothInfo::encode() const
{
    // An explicit object, so a record with neither number still encodes as {"bt-info":{}}.
    Json info = Json::object();
    if (m_pairing) {
        info["pairing"] = *m_pairing;
    }
    if (m_pairingStatus) {
        info["pairingStatus"] = *m_pairingStatus;
    }
    return JsonCoding::dump(Json{{"bt-info", std::move(info)}});
}
