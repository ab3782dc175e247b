/*
 * Answers one request at a time from the light's state. A request passes three gates in turn:
 * whether the model has the path, whether the test has forbidden it, and whether a route takes its
 * method. GET routes dump a document; document uploads go through update(), which lets LightState
 * check and store the body and then answers with the stored result. Firmware requests go to the
 * FirmwareReceiver instead, and their answers carry no document.
 */
#include "tests/support/lightsim/LightApi.h"

#include "foundation/requests/ZlibInflate.h"

#include <QUrlQuery>

#include <utility>

namespace {

// These two must stay above documentPaths, which copies the first: constants of one file are
// initialised in the order they stand in.
const QString batteryInfoPath = QStringLiteral("/velbrin/battery-info");
const QString pairingPath = QStringLiteral("/velbrin/ble/pairing");
// The paths whose GET answers one of the light's documents as the state keeps it.
const std::pair<QString, LightDocument> documentPaths[] = {
    {QStringLiteral("/velbrin/accessory-info"), LightDocument::AccessoryInfo},
    {QStringLiteral("/velbrin/lights"), LightDocument::Lights},
    {QStringLiteral("/velbrin/lights/settings"), LightDocument::Settings},
    {batteryInfoPath, LightDocument::BatteryInfo},
};
// A full scene of the longest strip, inflated, with room.
constexpr qsizetype maximumSceneBody = 1024 * 1024;

// Also used for success: a 200 without a body is the answer to identify and to a firmware piece.
LightApi::Answer empty(int status, const QString& rejection = {})
{
    return {{status, {}}, rejection, std::nullopt};
}

LightApi::Answer refused(const QString& why)
{
    return empty(400, why);
}

// An upload answers 400 when its body is not JSON, otherwise what the state makes of it.
template <typename Apply> LightApi::Answer upload(const HttpRequest& request, Apply apply)
{
    QString error;
    const std::optional<Json> body = JsonCoding::parse(request.body, &error);
    if (!body) {
        return refused(QStringLiteral("the body is not JSON: %1").arg(error));
    }
    // The callable returns the reason for a refusal, or nothing when it has taken the body.
    if (const std::optional<QString> why = apply(*body)) {
        return refused(*why);
    }
    // A default Answer has status 200 and no body; update() relies on that status to tell a taken
    // upload.
    return {};
}

} // namespace

// Rows match on the exact method and path. The table lists battery and pairing paths for all
// models; hasPath() hides them where they do not apply. A new GET row for getDocument() also needs
// an entry in documentPaths, or it answers 200 with an empty body.
const LightApi::Route LightApi::routes[] = {
    {"GET", "/velbrin/accessory-info", &LightApi::getDocument},
    {"PUT", "/velbrin/accessory-info", &LightApi::putAccessoryInfo},
    {"GET", "/velbrin/lights", &LightApi::getDocument},
    {"PUT", "/velbrin/lights", &LightApi::putLights},
    {"GET", "/velbrin/lights/settings", &LightApi::getDocument},
    {"PUT", "/velbrin/lights/settings", &LightApi::putSettings},
    {"GET", "/velbrin/battery-info", &LightApi::getDocument},
    {"GET", "/velbrin/ble/pairing", &LightApi::getDocument},
    {"PUT", "/velbrin/ble/pairing", &LightApi::putPairing},
    {"POST", "/velbrin/identify", &LightApi::identify},
    {"PUT", "/velbrin/firmware-update/prepare", &LightApi::prepareFirmware},
    {"PUT", "/velbrin/firmware-update/data", &LightApi::receiveFirmware},
    {"POST", "/velbrin/firmware-update/execute", &LightApi::executeFirmware},
};

LightApi::LightApi(const SimulatedProduct& product, const QString& serialNumber) : m_state(product, serialNumber) {}

// The order of the checks decides the status: a forbidden path that the model lacks still gives
// 404, while a forbidden path gives 403 for any method, even one it does not take.
LightApi::Answer LightApi::handle(const HttpRequest& request)
{
    if (!hasPath(request.path)) {
        return empty(404, QStringLiteral("no such path"));
    }
    if (m_forbidden.contains(request.path)) {
        // Paths such as identify have no document, so their 403 has an empty body.
        return {{403, documentBody(request.path).value_or(QByteArray())}, QStringLiteral("forbidden"), std::nullopt};
    }
    for (const Route& route : routes) {
        if (request.method == route.method && request.path == QLatin1String(route.path)) {
            return (this->*route.handler)(request);
        }
    }
    return empty(404, QStringLiteral("the path does not take %1").arg(QString::fromLatin1(request.method)));
}

bool LightApi::hasPath(const QString& path) const
{
    // These two depend on the model and must be settled before the table, which would accept them
    // for every light.
    if (path == batteryInfoPath) {
        return m_state.product().hasBattery;
    }
    if (path == pairingPath) {
        return m_state.product().supportsRemote;
    }
    for (const Route& route : routes) {
        if (path == QLatin1String(route.path)) {
            return true;
        }
    }
    return false;
}

std::optional<QByteArray> LightApi::documentBody(const QString& path) const
{
    if (!hasPath(path)) {
        return std::nullopt;
    }
    // The pairing document is worked out from the accessory info on each call, so it has no entry
    // in documentPaths.
    if (path == pairingPath) {
        return JsonCoding::dump(m_state.pairing());
    }
    for (const auto& [documentPath, document] : documentPaths) {
        if (path == documentPath) {
            return JsonCoding::dump(m_state.document(document));
        }
    }
    return std::nullopt;
}

void LightApi::setForbidden(const QString& path, bool forbidden)
{
    if (forbidden) {
        m_forbidden.insert(path);
    } else {
        m_forbidden.remove(path);
    }
}

LightApi::Answer LightApi::getDocument(const HttpRequest& request)
{
    return {{200, documentBody(request.path).value_or(QByteArray())}, {}, std::nullopt};
}

// The document is read back after the change, so the client gets the merged result rather than its
// own upload: after {"displayName":"Desk"} the answer is the whole accessory info.
LightApi::Answer LightApi::update(const HttpRequest& request, Update apply)
{
    Answer answer = upload(request, [this, apply](const Json& body) { return (m_state.*apply)(body); });
    if (answer.response.status == 200) {
        answer.response.body = documentBody(request.path).value_or(QByteArray());
    }
    return answer;
}

LightApi::Answer LightApi::putLights(const HttpRequest& request)
{
    // A strip that plays script scenes takes their full scene as a zlib stream.
    if (request.header("Content-Encoding").compare("deflate", Qt::CaseInsensitive) == 0) {
        // The limit applies to the inflated size, so a small stream cannot grow without bound.
        const std::optional<QByteArray> body = ZlibInflate::inflated(request.body, maximumSceneBody).data;
        if (!body) {
            return refused(QStringLiteral("the body is no zlib stream"));
        }
        // The request is const, so the inflated body goes into a copy; its path still selects the
        // document to answer with.
        HttpRequest plain = request;
        plain.body = *body;
        return update(plain, &LightState::putLights);
    }
    return update(request, &LightState::putLights);
}

LightApi::Answer LightApi::putSettings(const HttpRequest& request)
{
    return update(request, &LightState::putSettings);
}

LightApi::Answer LightApi::putAccessoryInfo(const HttpRequest& request)
{
    return update(request, &LightState::putAccessoryInfo);
}

LightApi::Answer LightApi::putPairing(const HttpRequest& request)
{
    return update(request, &LightState::putPairing);
}

LightApi::Answer LightApi::identify(const HttpRequest& request)
{
    if (!request.body.isEmpty()) {
        return refused(QStringLiteral("identify takes no body"));
    }
    return empty(200);
}

LightApi::Answer LightApi::prepareFirmware(const HttpRequest& request)
{
    // This uses upload() rather than update(), because the path has no document to answer with.
    return upload(request, [this](const Json& body) { return m_firmware.prepare(body); });
}

LightApi::Answer LightApi::receiveFirmware(const HttpRequest& request)
{
    // The body is raw firmware, not JSON. A missing offset arrives as an empty text, and judging
    // it is left to the receiver.
    const QString offset = QUrlQuery(request.query).queryItemValue(QStringLiteral("offset"));
    if (const std::optional<QString> why = m_firmware.receive(offset, request.body)) {
        return refused(*why);
    }
    return empty(200);
}

LightApi::Answer LightApi::executeFirmware(const HttpRequest& request)
{
    Q_UNUSED(request)
    FirmwareReceiver::Execution execution = m_firmware.execute();
    if (!execution.version) {
        return refused(execution.rejection);
    }
    // The state is not changed here: the version leaves in restartWith, and the firmware members
    // of the accessory info stay as they are until LightState::installFirmware() is called.
    return {{200, {}}, {}, execution.version};
}
