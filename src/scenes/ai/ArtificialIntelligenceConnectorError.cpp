/*
 * Builds the error values a failed AI palette request ends in and turns them into a number and
 * texts. Each factory pairs one case with the payload type that case needs. The constructor is
 * private, so code() and localizedDescription() rely on that pairing when they take the payload
 * out with std::get, which throws if the type does not match. description() joins their results
 * into one line.
 */
#include "scenes/ai/ArtificialIntelligenceConnectorError.h"

#include <QCoreApplication>

#include <utility>

namespace {

// QCoreApplication::translate() gives back the source text when this context has no translation,
// so a message stays readable without one. Markers such as %1 are filled in by the caller
// afterwards.
QString translated(const char* text)
{
    return QCoreApplication::translate("ArtificialIntelligenceConnectorError", text);
}

} // namespace

ArtificialIntelligenceConnectorError::ArtificialIntelligenceConnectorError(
    Case errorCase, std::variant<std::monostate, QString, int> payload)
    : m_case(errorCase), m_payload(std::move(payload))
{
}

ArtificialIntelligenceConnectorError ArtificialIntelligenceConnectorError::unknownResponse(const QString& type)
{
    return {Case::unknownResponse, type};
}

ArtificialIntelligenceConnectorError ArtificialIntelligenceConnectorError::unparsableJSON(const QString& key)
{
    return {Case::unparsableJSON, key};
}

ArtificialIntelligenceConnectorError ArtificialIntelligenceConnectorError::jsonError(const QString& message)
{
    return {Case::jsonError, message};
}

ArtificialIntelligenceConnectorError ArtificialIntelligenceConnectorError::httpError(int code)
{
    return {Case::httpError, code};
}

ArtificialIntelligenceConnectorError ArtificialIntelligenceConnectorError::authorizationError(int code)
{
    return {Case::authorizationError, code};
}

ArtificialIntelligenceConnectorError ArtificialIntelligenceConnectorError::emptyResponse()
{
    return {Case::emptyResponse, std::monostate()};
}

ArtificialIntelligenceConnectorError ArtificialIntelligenceConnectorError::signingKeyNotFound()
{
    return {Case::signingKeyNotFound, std::monostate()};
}

QString ArtificialIntelligenceConnectorError::domain()
{
    return QStringLiteral("com.trandel.ld.ai-scenes");
}

int ArtificialIntelligenceConnectorError::code() const
{
    switch (m_case) {
    case Case::emptyResponse:
        return 0;
    case Case::signingKeyNotFound:
        return 1;
    case Case::unknownResponse:
        return 2;
    case Case::unparsableJSON:
        return 3;
    case Case::jsonError:
        return 4;
    // Both HTTP cases leave the switch and return the status they carry, so httpError(401) and
    // authorizationError(401) both give 401; only errorCase() tells them apart.
    case Case::httpError:
    case Case::authorizationError:
        break;
    }
    return std::get<int>(m_payload);
}

QString ArtificialIntelligenceConnectorError::localizedDescription() const
{
    switch (m_case) {
    case Case::unknownResponse:
        return translated("Unknown response %1 from AI API.").arg(std::get<QString>(m_payload));
    case Case::unparsableJSON:
        return translated("Could not parse JSON response from AI API (missing key %1).")
            .arg(std::get<QString>(m_payload));
    case Case::jsonError:
        return translated("Error while parsing JSON from AI API: %1.").arg(std::get<QString>(m_payload));
    case Case::httpError:
        return translated("AI API returned HTTP error code %1.").arg(std::get<int>(m_payload));
    case Case::authorizationError:
        return translated("Could not authorize with the AI API (%1).").arg(std::get<int>(m_payload));
    case Case::emptyResponse:
        return translated("Empty response from AI API.");
    case Case::signingKeyNotFound:
        break;
    }
    return translated("Could not authenticate with the AI API.");
}

QString ArtificialIntelligenceConnectorError::description() const
{
    // Each arg() replaces the lowest-numbered marker still in the text. The description goes in
    // last, so a "%1" inside a service's own message cannot swallow a later argument. For
    // httpError(503) the line ends in: Code=503 "AI API returned HTTP error code 503."
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(domain()).arg(code()).arg(localizedDescription());
}
