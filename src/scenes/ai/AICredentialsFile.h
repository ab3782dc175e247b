#pragma once

#include "scenes/ai/AICredentials.h"

#include <QString>

#include <optional>
#include <variant>

// The AI palette service's signing keys live in "credentials.enc" in the application's data folder, sealed with the
// password "AI_CREDENTIALS_PASSWORD" from the configuration. Nothing secret ships with the program: without the
// password or the file the AI feature is off, and every failure is a value with its reason in the log.
//
// The file is a secret: it must be a regular file of the user's own, readable by nobody else (0600), and no link;
// anything else is refused rather than read.
class AICredentialsFile final {
public:
    AICredentialsFile() = delete;

    enum class Failure {
        noPassword,
        noFile,
        // Not a regular file of the user's, a link, or open to others.
        unsafeFile,
        // Larger than maximumSize, or a read error.
        unreadableFile,
        // Not sealed data, the wrong password, or altered.
        undecryptable,
        // Decrypted, but not the credentials' JSON object.
        undecodable,
    };

    // The credentials are two short keys; anything near this size is not a credentials file.
    static constexpr qint64 maximumSize = 64 * 1024;

    static QString fileName();

    // The credentials in the file of the data folder, opened with the password; a failure is logged with its reason.
    static std::variant<AICredentials, Failure> read(const QString& dataFolder, const std::optional<QString>& password);

    // The key that signs a request to the chosen service, read afresh with the configured password. Every failure,
    // the missing key or password included, is signingKeyNotFound, never a stop of the program.
    static std::variant<QString, ArtificialIntelligenceConnectorError>
    signingKey(const QString& dataFolder, const std::optional<QString>& password, bool staging);
};
