#pragma once

#include "foundation/requests/TransportError.h"
#include "scenes/ai/AISceneColor.h"
#include "scenes/ai/ArtificialIntelligenceConnectorError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Why an AI scene request gave no palette: one of the service's own errors, or what the network or the JSON reader
// reported (a TransportError with its domain and code).
using AISceneRequestError = std::variant<ArtificialIntelligenceConnectorError, TransportError>;

// The domain, code and description of either kind of error, as a log line shows it.
QString describe(const AISceneRequestError& error);

// One palette the service proposes.
struct AIScene final {
    // The palette's "explanation".
    std::optional<QString> description;
    // Heaviest first; colours of equal weight keep the service's order.
    QList<AISceneColor> colors;
    double dynamism = 0;

    bool operator==(const AIScene&) const = default;
};

// The service's replies, read without a socket: the palettes of a 200 reply, the message of a 422 reply, and what
// the caller gets for each status.
//
// The service is an outside peer: any number is taken as the dynamism (a whole 1 is as good as 0.4), colours and
// scenes that do not read are skipped, and a reply whose every scene is unusable is an error rather than an empty
// success, so that the caller always learns why it got no palette.
class AISceneReply final {
public:
    AISceneReply() = delete;

    // What the caller receives: a palette and its dynamism, or an error.
    struct Outcome final {
        std::optional<QList<AISceneColor>> colors;
        std::optional<double> dynamism;
        std::optional<AISceneRequestError> error;
    };

    // "com.trandel.ld.ai-scenes.reply", code 1: a reply body that is no JSON object.
    static QString decodingErrorDomain();

    // The outcome of an HTTP reply: 200 gives the first scene that has a colour, 401 and 403 authorizationError, 422
    // the service's validation message, any other status httpError.
    static Outcome handle(int status, const QByteArray& body);

    // The scenes of a 200 reply in reply order, scenes without usable colours included.
    static std::variant<QList<AIScene>, AISceneRequestError> parseScenes(const QByteArray& data);
    // The error a 422 reply describes.
    static AISceneRequestError parseValidationError(const QByteArray& data);
};
