/*
 * Turns decrypted JSON into the two signing keys and picks the one a request needs.
 */
#include "scenes/ai/AICredentials.h"

#include "foundation/json/JsonCoding.h"

std::optional<AICredentials> AICredentials::fromJson(const QByteArray& plaintext, QString* error)
{
    const std::optional<Json> json = JsonCoding::parse(plaintext, error);
    if (!json) {
        return std::nullopt;
    }
    if (!json->is_object()) {
        if (error != nullptr) {
            *error = QStringLiteral("not a JSON object");
        }
        return std::nullopt;
    }
    // Every member is checked, not just the two that are taken: {"signingKey": "a", "note": 1} is
    // refused as a whole, with "note" in the reason.
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (!it.value().is_string()) {
            if (error != nullptr) {
                *error = QStringLiteral("the value of \"%1\" is not a text").arg(JsonCoding::toQString(it.key()));
            }
            return std::nullopt;
        }
    }
    // An object that lacks a key still gives credentials; key() reports the lack when that key is
    // asked for.
    return AICredentials{JsonCoding::string(*json, "signingKey"), JsonCoding::string(*json, "signingKeyStaging")};
}

std::variant<QString, ArtificialIntelligenceConnectorError> AICredentials::key(bool staging) const
{
    const std::optional<QString>& chosen = staging ? signingKeyStaging : signingKey;
    if (!chosen || chosen->isEmpty()) {
        return ArtificialIntelligenceConnectorError::signingKeyNotFound();
    }
    return *chosen;
}
