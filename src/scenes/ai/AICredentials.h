#pragma once

#include "scenes/ai/ArtificialIntelligenceConnectorError.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The keys that sign requests to the AI palette service, one per service address, as the decrypted credentials hold
// them.
struct AICredentials final {
    std::optional<QString> signingKey;        // the production service
    std::optional<QString> signingKeyStaging; // the staging service

    // Reads decrypted credentials: a JSON object whose every value is a text, of which "signingKey" and
    // "signingKeyStaging" are taken. Anything else gives nothing and the reason.
    static std::optional<AICredentials> fromJson(const QByteArray& plaintext, QString* error = nullptr);

    // The key for the chosen service; signingKeyNotFound when the credentials hold none, or an empty one, which
    // could sign nothing the service accepts.
    std::variant<QString, ArtificialIntelligenceConnectorError> key(bool staging) const;

    bool operator==(const AICredentials& other) const = default;
};
