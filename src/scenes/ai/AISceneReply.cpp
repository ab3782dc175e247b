/*
 * Turns an HTTP status and body into a palette or an error. handle() chooses by status: a 200 body
 * goes through parseScenes() and palette(), a 422 body through parseValidationError(). Both
 * parsers start with arrayInReply(), so a broken body gives the same kinds of error in either. A
 * fault in the outer structure fails the reply, while a fault inside one scene or colour drops
 * only that part.
 */
#include "scenes/ai/AISceneReply.h"

#include "foundation/json/JsonCoding.h"
#include "foundation/requests/Utf8Text.h"

#include <algorithm>

namespace {

using Error = ArtificialIntelligenceConnectorError;

std::variant<Json, AISceneRequestError> parseObject(const QByteArray& data)
{
    QString reason;
    std::optional<Json> json = JsonCoding::parse(data, &reason);
    // The parser fills in the reason for malformed JSON; valid JSON of another type, such as [1],
    // needs one set here.
    if (json && !json->is_object()) {
        reason = QStringLiteral("not a JSON object");
    }
    if (!json || !json->is_object()) {
        return AISceneRequestError(
            TransportError{AISceneReply::decodingErrorDomain(),
                           1,
                           QStringLiteral("The AI API's reply could not be read: %1").arg(reason),
                           {}});
    }
    return std::move(*json);
}

// The array under the key when every element is an object, else nothing.
const Json* arrayOfObjects(const Json& object, const char* key)
{
    // One element that is no object spoils the whole array: [{}, 1] gives null. An empty array
    // passes, as all_of holds for no elements. The result points into the object passed in and is
    // valid only as long as that is.
    const Json* array = JsonCoding::member(object, key);
    const bool objects =
        array && array->is_array() &&
        std::all_of(array->cbegin(), array->cend(), [](const Json& entry) { return entry.is_object(); });
    return objects ? array : nullptr;
}

// The reply's array of objects under the key; the decoding error, or unparsableJSON naming missingKey.
std::variant<Json, AISceneRequestError> arrayInReply(const QByteArray& data, const char* key, const QString& missingKey)
{
    std::variant<Json, AISceneRequestError> parsed = parseObject(data);
    if (std::holds_alternative<AISceneRequestError>(parsed)) {
        return parsed;
    }
    const Json* array = arrayOfObjects(std::get<Json>(parsed), key);
    if (!array) {
        return AISceneRequestError(Error::unparsableJSON(missingKey));
    }
    // Returns a copy of the array, because the pointer leads into parsed, which ends with this
    // function.
    return *array;
}

// Null for a missing member and for one that is not a string; an empty string is still found. The
// pointer leads into the object, which must outlive it.
const std::string* text(const Json& object, const char* key)
{
    const Json* value = JsonCoding::member(object, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::optional<AISceneColor> colorFrom(const Json& color)
{
    const Json* weight = JsonCoding::member(color, "weight");
    const std::optional<qint64> integral = weight ? JsonCoding::integralValue(*weight) : std::nullopt;
    const std::string* colorString = text(color, "color");
    const std::string* description = text(color, "description");
    // All three members are required: a colour with a weight and a "color" but no "description" is
    // dropped.
    if (!integral || !colorString || !description) {
        return std::nullopt;
    }
    return AISceneColor{*integral, JsonCoding::toQString(*colorString), JsonCoding::toQString(*description)};
}

std::optional<AIScene> sceneFrom(const Json& scene)
{
    const Json* palette = JsonCoding::member(scene, "palette");
    const Json* params = JsonCoding::member(scene, "params");
    if (!palette || !palette->is_object() || !params || !params->is_object()) {
        return std::nullopt;
    }
    // Any number: the service writes a whole dynamism without a fraction.
    const Json* dynamism = JsonCoding::member(*params, "dynamism");
    const Json* colors = arrayOfObjects(*palette, "colors");
    if (!dynamism || !dynamism->is_number() || !colors) {
        return std::nullopt;
    }
    AIScene made;
    // Also converts a whole number, so 1 is read as 1.0.
    made.dynamism = dynamism->get<double>();
    for (const Json& color : *colors) {
        // Unreadable colours are skipped without failing the scene, which may therefore come back
        // with an empty list; palette() passes over such a scene.
        if (std::optional<AISceneColor> read = colorFrom(color)) {
            made.colors.append(std::move(*read));
        }
    }
    // Weights 2, 5, 2 become 5, 2, 2, and the two equal ones stay in reply order, which a plain
    // sort would not promise.
    std::stable_sort(made.colors.begin(), made.colors.end(),
                     [](const AISceneColor& a, const AISceneColor& b) { return a.weight > b.weight; });
    // Optional, unlike a colour's description: a scene without an explanation remains usable.
    if (const std::string* explanation = text(*palette, "explanation")) {
        made.description = JsonCoding::toQString(*explanation);
    }
    return made;
}

AISceneReply::Outcome failure(AISceneRequestError error)
{
    return {std::nullopt, std::nullopt, std::move(error)};
}

AISceneReply::Outcome palette(const QByteArray& body)
{
    std::variant<QList<AIScene>, AISceneRequestError> scenes = AISceneReply::parseScenes(body);
    if (const auto* error = std::get_if<AISceneRequestError>(&scenes)) {
        return failure(*error);
    }
    const QList<AIScene>& list = std::get<QList<AIScene>>(scenes);
    // The first scene with a colour wins, whatever its weights: if the first scene has none and
    // the second has two, the second is returned.
    const auto usable =
        std::find_if(list.cbegin(), list.cend(), [](const AIScene& scene) { return !scene.colors.isEmpty(); });
    if (usable != list.cend()) {
        return {usable->colors, usable->dynamism, std::nullopt};
    }
    // The list is empty when the service sent no scenes and also when sceneFrom() rejected each of
    // them; both give emptyResponse. If scenes were read but none has a colour, the error is
    // unparsableJSON.
    return failure(list.isEmpty() ? Error::emptyResponse() : Error::unparsableJSON(QStringLiteral("scenes")));
}

} // namespace

QString describe(const AISceneRequestError& error)
{
    if (const auto* own = std::get_if<ArtificialIntelligenceConnectorError>(&error)) {
        return own->description();
    }
    // The variant has just two alternatives, so this get cannot fail once the first is ruled out.
    return std::get<TransportError>(error).text();
}

QString AISceneReply::decodingErrorDomain()
{
    return QStringLiteral("com.trandel.ld.ai-scenes.reply");
}

AISceneReply::Outcome AISceneReply::handle(int status, const QByteArray& body)
{
    switch (status) {
    case 200:
        return palette(body);
    case 401:
    case 403:
        return failure(Error::authorizationError(status));
    case 422:
        return failure(parseValidationError(body));
    // Takes other success statuses too: a 204 becomes httpError.
    default:
        return failure(Error::httpError(status));
    }
}

std::variant<QList<AIScene>, AISceneRequestError> AISceneReply::parseScenes(const QByteArray& data)
{
    const std::variant<Json, AISceneRequestError> scenes = arrayInReply(data, "scenes", QStringLiteral("scenes"));
    if (const auto* error = std::get_if<AISceneRequestError>(&scenes)) {
        return *error;
    }
    QList<AIScene> read;
    for (const Json& scene : std::get<Json>(scenes)) {
        if (std::optional<AIScene> made = sceneFrom(scene)) {
            read.append(std::move(*made));
        }
    }
    // An empty list is a valid result at this level; palette() is what turns it into an error.
    return read;
}

// The result is an error on every path: the service's message if one is found, otherwise what kept
// it from being read.
AISceneRequestError AISceneReply::parseValidationError(const QByteArray& data)
{
    const std::variant<Json, AISceneRequestError> detail = arrayInReply(data, "detail", QStringLiteral("error.detail"));
    if (const auto* error = std::get_if<AISceneRequestError>(&detail)) {
        return *error;
    }
    for (const Json& entry : std::get<Json>(detail)) {
        // The first entry with a text "msg" decides, and later ones are not reported. Entries
        // without one are passed over.
        if (const std::string* message = text(entry, "msg")) {
            return Error::jsonError(JsonCoding::toQString(*message));
        }
    }
    // Reached when no entry has a message, as with {"detail": []}. The whole body then serves as
    // the message, so the caller still sees what the service sent.
    const std::optional<QString> whole = utf8Text(data);
    return whole ? Error::jsonError(*whole) : Error::unparsableJSON(QStringLiteral("error.unknown"));
}
