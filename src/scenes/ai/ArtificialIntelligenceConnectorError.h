#pragma once

#include <QString>

#include <variant>

// The errors of the AI palette service, shaped like the platform error objects that the log prints: domain
// "com.trandel.ld.ai-scenes"; the code is fixed (0 to 4) or, for the HTTP errors, the status itself. The description
// is what the prompt sheet shows.
class ArtificialIntelligenceConnectorError final {
public:
    enum class Case {
        unknownResponse,
        unparsableJSON,
        jsonError,
        httpError,
        authorizationError,
        emptyResponse,
        signingKeyNotFound
    };

    static ArtificialIntelligenceConnectorError unknownResponse(const QString& type);
    static ArtificialIntelligenceConnectorError unparsableJSON(const QString& key);
    static ArtificialIntelligenceConnectorError jsonError(const QString& message);
    static ArtificialIntelligenceConnectorError httpError(int code);
    static ArtificialIntelligenceConnectorError authorizationError(int code);
    static ArtificialIntelligenceConnectorError emptyResponse();
    // Also every failure to obtain the signing key: no password, no credentials file, one that does not open.
    static ArtificialIntelligenceConnectorError signingKeyNotFound();

    static QString domain();

    Case errorCase() const { return m_case; }
    // The payload: a text for the first three cases, the HTTP status for the next two, nothing for the last two.
    const std::variant<std::monostate, QString, int>& payload() const { return m_payload; }
    int code() const;
    QString localizedDescription() const;
    // Domain, code and description, as a log line shows an error.
    QString description() const;

    bool operator==(const ArtificialIntelligenceConnectorError& other) const = default;

private:
    ArtificialIntelligenceConnectorError(Case errorCase, std::variant<std::monostate, QString, int> payload);

    Case m_case;
    std::variant<std::monostate, QString, int> m_payload;
};
