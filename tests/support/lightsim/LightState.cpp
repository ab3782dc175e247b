/*
 * Holds the light's JSON documents and applies uploads to them. Each upload runs in two phases: a
 * Checker examines the body against the model's abilities and value ranges, and only when no check
 * has failed is the stored document touched, so a refused upload changes nothing. Changes are then
 * mostly merged in, after members that contradict them are erased. The documents start from values
 * built for the product, and a decoded scene effect is kept beside them, since the light's
 * document reports it only by its metadata.
 */
#include "tests/support/lightsim/LightState.h"

#include <initializer_list>

namespace {

constexpr int coolestTemperature = 143; // mired
// Mired is a million divided by kelvin, so cooler light has the smaller number: 143 is about 7000
// K, 344 about 2900 K. Both ends are allowed.
constexpr int warmestTemperature = 344;
constexpr int longestDuration = 60000; // ms
// Also the limit for scene ids, scene names and LED colours.
constexpr qsizetype longestDisplayName = 64;
constexpr qsizetype mostSceneSteps = 256;
constexpr qsizetype mostRemoteFavourites = 16;

// Collects the first reason an upload is refused. Each check looks at one member when it is present; `required`
// also refuses its absence.
class Checker final {
public:
    std::optional<QString> reason;

    bool failed() const { return reason.has_value(); }

    // Later failures are dropped, so the order of the checks decides which reason is reported:
    // with brightness 120 and temperature 500 in one light, the brightness is named. Checks may go
    // on after a failure, but code that reads a member by at() or get() must first make sure that
    // it is there and has the right type.
    void fail(const QString& why)
    {
        if (!reason) {
            reason = why;
        }
    }

    // Callers stop on false, because the member lookups that follow need an object.
    bool object(const Json& value, const char* where)
    {
        if (!value.is_object()) {
            fail(QStringLiteral("%1 is not an object").arg(QLatin1String(where)));
            return false;
        }
        return true;
    }

    // Expects an object. It looks only at names; values are left to the other checks.
    void allowOnly(const Json& object, std::initializer_list<const char*> keys, const char* where)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool known = false;
            for (const char* key : keys) {
                known = known || it.key() == key;
            }
            if (!known) {
                fail(QStringLiteral("unexpected member \"%1\" in %2")
                         .arg(JsonCoding::toQString(it.key()), QLatin1String(where)));
            }
        }
    }

    // An uploaded body: an object of none but the keys, named `what` where a key does not belong. False when it is
    // no object, so that nothing more of it is read.
    bool body(const Json& upload, std::initializer_list<const char*> keys, const char* what)
    {
        if (!object(upload, "the body")) {
            return false;
        }
        allowOnly(upload, keys, what);
        return true;
    }

    // Tests for presence only: a member that is null counts as present.
    void required(const Json& object, const char* key)
    {
        if (!object.contains(key)) {
            fail(QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
        }
    }

    // Integers must arrive as JSON integers: the light refuses 40.0 where it expects 40.
    void integer(const Json& object, const char* key, qint64 minimum, qint64 maximum)
    {
        inRange(object, key, static_cast<double>(minimum), static_cast<double>(maximum), true);
    }

    void number(const Json& object, const char* key, double minimum, double maximum)
    {
        inRange(object, key, minimum, maximum, false);
    }

    // The light's switches are the integers 0 and 1, never JSON booleans.
    void toggle(const Json& object, const char* key) { integer(object, key, 0, 1); }

    // An absent member passes. Length is counted in QString units (UTF-16), so a character outside
    // the basic plane, such as most emoji, counts as two.
    void text(const Json& object, const char* key, qsizetype longest)
    {
        if (!object.contains(key)) {
            return;
        }
        const Json& value = object.at(key);
        if (!value.is_string()) {
            fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
        } else if (JsonCoding::toQString(value.get<std::string>()).size() > longest) {
            fail(QStringLiteral("\"%1\" is too long").arg(QLatin1String(key)));
        }
    }

    void percent(const Json& object, const char* key) { number(object, key, 0, 100); }
    void temperature(const Json& object, const char* key)
    {
        integer(object, key, coolestTemperature, warmestTemperature);
    }

private:
    // An absent member passes, which is what makes partial uploads possible. Both limits are
    // inclusive: a hue of 360 is taken, 360.5 is not.
    void inRange(const Json& object, const char* key, double minimum, double maximum, bool integral)
    {
        if (!object.contains(key)) {
            return;
        }
        const Json& value = object.at(key);
        // The type is settled first, since get<double>() is only meaningful on a number. JSON
        // booleans are no numbers here, so a switch set to true fails as "not an integer".
        if (integral ? !value.is_number_integer() : !value.is_number()) {
            fail(QStringLiteral("\"%1\" is not %2")
                     .arg(QLatin1String(key), integral ? QLatin1String("an integer") : QLatin1String("a number")));
        } else if (value.get<double>() < minimum || value.get<double>() > maximum) {
            fail(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(key)));
        }
    }
};

// Objects merge member by member, anything else replaces: a light keeps what an upload leaves out.
void merge(Json& target, const Json& patch)
{
    // Arrays are replaced whole, and a null is stored as null rather than removing the member.
    if (!target.is_object() || !patch.is_object()) {
        target = patch;
        return;
    }
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        // A member the target lacks is created as null by the lookup and then replaced by the
        // patch. Uploading {"battery":{"bypass":1}} thus changes "bypass" and leaves
        // "energySaving" as it was.
        merge(target[it.key()], it.value());
    }
}

// Only called on objects.
void eraseAll(Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // Erasing a key that is not there does nothing, so callers need not test for it.
        object.erase(key);
    }
}

// Checks one light of an upload against what the model can do. A scene is either an effect, which
// needs an id, a name and metadata, or a list of steps, which needs an id, a name and a matching
// count. The effect's own content is not read here; putLights() decodes it afterwards.
void checkLight(Checker& check, const Json& light, const SimulatedProduct& product)
{
    if (!check.object(light, "the light")) {
        return;
    }
    // The widest set of members comes first, as each later branch allows fewer. A model without
    // colour refuses "hue" here, before its range is looked at.
    if (product.playsScriptScenes) {
        check.allowOnly(light,
                        {"on", "brightness", "temperature", "hue", "saturation", "id", "name", "numberOfSceneElements",
                         "scene", "metaData", "effect"},
                        "the light");
    } else if (product.supportsScenes) {
        check.allowOnly(
            light,
            {"on", "brightness", "temperature", "hue", "saturation", "id", "name", "numberOfSceneElements", "scene"},
            "the light");
    } else if (product.colourModel == SimulatedProduct::ColourModel::Colour) {
        check.allowOnly(light, {"on", "brightness", "temperature", "hue", "saturation"}, "the light");
    } else {
        check.allowOnly(light, {"on", "brightness", "temperature"}, "the light");
    }
    check.toggle(light, "on");
    check.percent(light, "brightness");
    check.temperature(light, "temperature");
    check.number(light, "hue", 0, 360);
    check.percent(light, "saturation");
    if (light.contains("effect")) {
        check.required(light, "id");
        check.required(light, "name");
        check.required(light, "metaData");
        check.text(light, "id", longestDisplayName);
        check.text(light, "name", longestDisplayName);
        // A missing "metaData" has already failed above; testing failed() first keeps at() from
        // being called for it.
        if (!check.failed() && !JsonCoding::string(light.at("metaData"), "scene")) {
            check.fail(QStringLiteral("\"metaData\" names no scene script"));
        }
        // An effect brings no step list, so the checks below do not apply to it.
        return;
    }
    if (!light.contains("numberOfSceneElements")) {
        return;
    }
    check.required(light, "id");
    check.required(light, "name");
    check.required(light, "scene");
    check.text(light, "id", longestDisplayName);
    check.text(light, "name", longestDisplayName);
    check.integer(light, "numberOfSceneElements", 1, mostSceneSteps);
    // From here on "scene" is known to be present and the count to be an integer from 1 to 256,
    // which the direct reads below depend on.
    if (check.failed()) {
        return;
    }
    const Json& steps = light.at("scene");
    // A count of 3 with two steps in the array is refused.
    if (!steps.is_array() || static_cast<qint64>(steps.size()) != light.at("numberOfSceneElements").get<qint64>()) {
        check.fail(QStringLiteral("\"scene\" does not hold \"numberOfSceneElements\" steps"));
        return;
    }
    for (const Json& step : steps) {
        // Only the kind of each step is checked; its members are stored as sent.
        check.object(step, "a scene step");
    }
}

// Walks down the nested sections, testing that each is an object before reading into it. Every
// member is optional, since merge() keeps what the upload omits.
void checkBattery(Checker& check, const Json& battery)
{
    if (!check.object(battery, "\"battery\"")) {
        return;
    }
    check.allowOnly(battery, {"bypass", "energySaving"}, "\"battery\"");
    check.toggle(battery, "bypass");
    // Leaving out "energySaving" is no failure: object() records a reason only when the section is
    // there with the wrong type.
    if (!battery.contains("energySaving") || !check.object(battery.at("energySaving"), "\"energySaving\"")) {
        return;
    }
    const Json& saving = battery.at("energySaving");
    check.allowOnly(saving, {"enable", "minimumBatteryLevel", "disableWifi", "adjustBrightness"}, "\"energySaving\"");
    check.toggle(saving, "enable");
    check.percent(saving, "minimumBatteryLevel");
    check.toggle(saving, "disableWifi");
    if (!saving.contains("adjustBrightness") || !check.object(saving.at("adjustBrightness"), "\"adjustBrightness\"")) {
        return;
    }
    const Json& adjust = saving.at("adjustBrightness");
    check.allowOnly(adjust, {"enable", "brightness"}, "\"adjustBrightness\"");
    check.toggle(adjust, "enable");
    check.percent(adjust, "brightness");
}

// Favourites and the automatic mode are checked independently, and either may be absent.
void checkRemoteControl(Checker& check, const Json& remote)
{
    if (!check.object(remote, "\"remoteControl\"")) {
        return;
    }
    check.allowOnly(remote, {"favourites", "autoMode"}, "\"remoteControl\"");
    if (remote.contains("favourites")) {
        const Json& favourites = remote.at("favourites");
        // An empty array passes and, since arrays are replaced, clears the stored favourites.
        if (!favourites.is_array() || static_cast<qsizetype>(favourites.size()) > mostRemoteFavourites) {
            check.fail(QStringLiteral("\"favourites\" is not a short array"));
            return;
        }
        for (const Json& favourite : favourites) {
            if (check.object(favourite, "a favourite")) {
                check.allowOnly(favourite, {"brightness", "temperature"}, "a favourite");
                // Both members are needed because the array replaces the old one whole: nothing
                // stored could fill in a missing value.
                check.required(favourite, "brightness");
                check.required(favourite, "temperature");
                check.percent(favourite, "brightness");
                check.temperature(favourite, "temperature");
            }
        }
    }
    // The measured illuminance is the remote's own reading: an upload never carries it.
    if (remote.contains("autoMode") && check.object(remote.at("autoMode"), "\"autoMode\"")) {
        check.allowOnly(remote.at("autoMode"), {"targetLuxValue"}, "\"autoMode\"");
        // The stored "lastMeasuredLuxValue" survives an upload of the target, as the section is
        // merged.
        check.integer(remote.at("autoMode"), "targetLuxValue", 40, 1000);
    }
}

// The keys here are LED names that vary by model, so they are compared with the product's list
// instead of a fixed one. A model without such LEDs has an empty list and refuses every key.
void checkIndicators(Checker& check, const Json& indicators, const QStringList& supported)
{
    if (!check.object(indicators, "\"ledIndicator\"")) {
        return;
    }
    for (auto it = indicators.begin(); it != indicators.end(); ++it) {
        if (!supported.contains(JsonCoding::toQString(it.key()))) {
            check.fail(QStringLiteral("this model has no LED \"%1\"").arg(JsonCoding::toQString(it.key())));
        } else if (check.object(it.value(), "an LED entry")) {
            check.allowOnly(it.value(), {"brightness", "color"}, "an LED entry");
            check.required(it.value(), "brightness");
            // Unlike the brightness of the light itself, this one must be an integer: 50.5 is
            // refused.
            check.integer(it.value(), "brightness", 0, 100);
            check.text(it.value(), "color", longestDisplayName);
        }
    }
}

// Builds the accessory info a fresh light reports. The display name starts out as the product
// name, and the Bluetooth and power sections exist only on models that have them.
Json initialAccessoryInfo(const SimulatedProduct& product, const QString& serialNumber)
{
    const auto text = [](const QString& value) { return JsonCoding::toStdString(value); };
    Json features = Json::array();
    for (const QString& feature : product.features) {
        features.push_back(text(feature));
    }
    Json info = {
        {"productName", text(product.name)},
        {"hardwareBoardType", product.hardwareBoardType},
        {"firmwareBuildNumber", product.firmwareBuildNumber},
        {"firmwareVersion", text(product.firmwareVersion)},
        {"serialNumber", text(serialNumber)},
        {"displayName", text(product.name)},
        {"features", features},
        {"ledCount", product.ledCount},
        {"wifi-info", {{"ssid", "lumidock-test"}, {"frequencyMHz", 2437}, {"rssi", -52}}},
    };
    if (product.supportsRemote) {
        // pairing() reads "pairing" from this section, and putPairing() updates it.
        info["bt-info"] = {{"paired", 0}, {"pairing", 0}, {"broadcastMode", 1}};
    }
    if (product.hasPowerInfo) {
        info["power-info"] = {{"operationMode", 3}, {"maximumBrightness", 100}, {"maximumLumen", 1000}};
    }
    return info;
}

Json initialLights(const SimulatedProduct& product)
{
    // The light starts switched off; 213 mired is about 4700 K.
    Json light = {{"on", 0}, {"brightness", 20}, {"temperature", 213}};
    if (product.colourModel == SimulatedProduct::ColourModel::Colour) {
        // Strips report a temperature too; the application ignores it for them.
        light["hue"] = 240;
        light["saturation"] = 100;
    }
    return {{"numberOfLights", 1}, {"lights", Json::array({light})}};
}

// Builds the settings of a fresh light. Optional sections are left out, not set to null, where the
// model lacks the feature.
Json initialSettings(const SimulatedProduct& product)
{
    Json settings = {{"powerOnBehavior", 1},
                     {"powerOnBrightness", 20},
                     {"switchOnDurationMs", 100},
                     {"switchOffDurationMs", 300},
                     {"colorChangeDurationMs", 100}};
    // Only one form of power-on colour is stored from the start, the rule putSettings() goes on to
    // keep.
    if (product.colourModel == SimulatedProduct::ColourModel::Colour) {
        settings["powerOnHue"] = 240;
        settings["powerOnSaturation"] = 100;
    } else {
        settings["powerOnTemperature"] = 213;
    }
    if (product.hasBattery) {
        settings["battery"] = {
            {"bypass", 0},
            {"energySaving",
             {{"enable", 0},
              {"minimumBatteryLevel", 15},
              {"disableWifi", 0},
              {"adjustBrightness", {{"enable", 0}, {"brightness", 15}}}}},
        };
    }
    if (product.supportsRemote) {
        // The list of favourites holds objects rather than key and value pairs, so its braces
        // build an array of two.
        settings["remoteControl"] = {
            {"favourites", {{{"brightness", 50}, {"temperature", 200}}, {{"brightness", 100}, {"temperature", 300}}}},
            {"autoMode", {{"targetLuxValue", 500}, {"lastMeasuredLuxValue", 320}}},
        };
    }
    // A model without indicator LEDs gets no "ledIndicator" member, rather than an empty object.
    if (!product.ledIndicators.isEmpty()) {
        Json indicators = Json::object();
        for (const QString& key : product.ledIndicators) {
            indicators[JsonCoding::toStdString(key)] = {{"brightness", 50}};
        }
        settings["ledIndicator"] = indicators;
    }
    return settings;
}

// Fixed readings: no upload in this class changes them, so a test that needs others stores them
// with setDocument().
Json initialBatteryInfo()
{
    return {{"powerSource", 2},
            {"level", 80},
            {"status", 0},
            {"currentBatteryVoltage", 7800},
            {"inputChargeVoltage", 0},
            {"inputChargeCurrent", 0}};
}

} // namespace

LightState::LightState(const SimulatedProduct& product, const QString& serialNumber)
    : m_product(product), m_documents({initialAccessoryInfo(product, serialNumber), initialLights(product),
                                       initialSettings(product), product.hasBattery ? initialBatteryInfo() : Json()})
{
}

const Json& LightState::document(LightDocument document) const
{
    // The enumerator's value is the index, so the constructor's list must keep the order of
    // LightDocument. A model without a battery has a null in the battery's place.
    return m_documents.at(static_cast<std::size_t>(document));
}

// Stores the value unchecked, so a test can set up documents that an upload could not produce.
void LightState::setDocument(LightDocument document, Json value)
{
    slot(document) = std::move(value);
}

// Returns a reference into the stored document. It may replace what is there, so the upload
// methods call it only once their checks have passed.
Json& LightState::objectSlot(LightDocument document)
{
    // A test may have stored any JSON; an upload starts over from an empty object rather than fail on it.
    Json& value = slot(document);
    if (!value.is_object()) {
        value = Json::object();
    }
    return value;
}

// Takes an upload for the single light and returns the reason when it is refused. Everything that
// can refuse it, including the decoding of an effect, comes before the first write.
std::optional<QString> LightState::putLights(const Json& upload)
{
    Checker check;
    if (!check.body(upload, {"numberOfLights", "lights"}, "the body")) {
        return check.reason;
    }
    // The count may be left out, but if present it must be 1.
    check.integer(upload, "numberOfLights", 1, 1);
    const Json* uploaded = JsonCoding::member(upload, "lights");
    if (uploaded == nullptr || !uploaded->is_array() || uploaded->size() != 1) {
        // If an earlier check has failed already, its reason is the one returned.
        check.fail(QStringLiteral("\"lights\" does not hold exactly one light"));
        return check.reason;
    }
    const Json& light = uploaded->front();
    checkLight(check, light, m_product);
    if (check.failed()) {
        return check.reason;
    }
    std::optional<SceneEffect> effect;
    if (light.contains("effect")) {
        QString reason;
        // The effect is decoded into a local first; m_sceneEffect keeps the running effect if this
        // one turns out unusable.
        effect = SceneEffect::decode(light.at("effect"), &reason);
        if (!effect) {
            return reason;
        }
        // An effect made for a strip of another length is refused, shorter ones included.
        if (effect->leds != m_product.ledCount) {
            return QStringLiteral("the effect covers %1 LEDs, the strip has %2")
                .arg(effect->leds)
                .arg(m_product.ledCount);
        }
    }

    Json& values = objectSlot(LightDocument::Lights);
    // If the member is missing, this lookup creates it as null, which the next test then replaces
    // with one empty light.
    Json& lights = values["lights"];
    if (!lights.is_array() || lights.empty()) {
        lights = Json::array({Json::object()});
    }
    Json& stored = lights[0];
    if (!stored.is_object()) {
        stored = Json::object();
    }
    // A colour leaves a running scene; a scene keeps the colour the strip returns to.
    if (!light.contains("numberOfSceneElements") &&
        (light.contains("hue") || light.contains("saturation") || light.contains("temperature"))) {
        // An upload with only "on" or "brightness" does not come here, so a running scene survives
        // being switched or dimmed. {"hue":120} does, and takes away the scene's id, name and
        // content.
        eraseAll(stored, {"id", "name", "numberOfSceneElements", "scene", "metaData"});
        m_sceneEffect.reset();
    }
    // The strip keeps the effect it plays and reports the script scene by its metadata.
    if (effect) {
        // Old metadata must go before the merge, or its members would mix with those of the new
        // effect. The id and name are required with an effect, so the merge overwrites them.
        eraseAll(stored, {"numberOfSceneElements", "scene", "metaData"});
        m_sceneEffect = std::move(effect);
    } else if (light.contains("numberOfSceneElements")) {
        // A step scene ends any effect. The old steps need no erasing, because the merge replaces
        // the array.
        eraseAll(stored, {"metaData"});
        m_sceneEffect.reset();
    }
    Json patch = light;
    // The effect lives on decoded in m_sceneEffect and is kept out of the document that a GET
    // reports.
    patch.erase("effect");
    merge(stored, patch);
    values["numberOfLights"] = 1;
    return std::nullopt;
}

// Checks the whole upload, sections included, before it changes any setting, so one bad value
// refuses the valid ones beside it.
std::optional<QString> LightState::putSettings(const Json& upload)
{
    Checker check;
    if (!check.body(upload,
                    {"powerOnBehavior", "powerOnBrightness", "powerOnTemperature", "powerOnHue", "powerOnSaturation",
                     "switchOnDurationMs", "switchOffDurationMs", "colorChangeDurationMs", "battery", "remoteControl",
                     "ledIndicator"},
                    "the settings")) {
        return check.reason;
    }
    check.integer(upload, "powerOnBehavior", 0, 2);
    check.percent(upload, "powerOnBrightness");
    check.temperature(upload, "powerOnTemperature");
    check.number(upload, "powerOnHue", 0, 360);
    check.percent(upload, "powerOnSaturation");
    check.integer(upload, "switchOnDurationMs", 0, longestDuration);
    check.integer(upload, "switchOffDurationMs", 0, longestDuration);
    check.integer(upload, "colorChangeDurationMs", 0, longestDuration);
    if (upload.contains("battery")) {
        if (!m_product.hasBattery) {
            check.fail(QStringLiteral("this model has no battery"));
        }
        // Runs even after the failure above; the missing battery stays the reported reason because
        // the first one wins.
        checkBattery(check, upload.at("battery"));
    }
    if (upload.contains("remoteControl")) {
        if (!m_product.supportsRemote) {
            check.fail(QStringLiteral("this model has no remote control"));
        }
        checkRemoteControl(check, upload.at("remoteControl"));
    }
    if (upload.contains("ledIndicator")) {
        // No separate test for the model is needed: the product's list of LEDs settles it.
        checkIndicators(check, upload.at("ledIndicator"), m_product.ledIndicators);
    }
    if (check.failed()) {
        return check.reason;
    }

    // The power-on colour is either a temperature or a hue with saturation, never both.
    Json& settings = objectSlot(LightDocument::Settings);
    if (upload.contains("powerOnTemperature")) {
        // With hue 240 and saturation 100 stored, an upload of temperature 200 leaves only the
        // temperature.
        eraseAll(settings, {"powerOnHue", "powerOnSaturation"});
    } else if (upload.contains("powerOnHue") || upload.contains("powerOnSaturation")) {
        // The other direction: a hue or a saturation alone is enough to drop the stored
        // temperature.
        settings.erase("powerOnTemperature");
    }
    merge(settings, upload);
    return std::nullopt;
}

std::optional<QString> LightState::putAccessoryInfo(const Json& upload)
{
    Checker check;
    // Only the name can be changed; everything else the light reports is its own.
    if (!check.body(upload, {"displayName"}, "the accessory info")) {
        return check.reason;
    }
    check.required(upload, "displayName");
    // Null is let through, as it asks for the name to be removed; the text check would refuse it.
    if (upload.contains("displayName") && !upload.at("displayName").is_null()) {
        check.text(upload, "displayName", longestDisplayName);
    }
    // Must come before the reads below, which take "displayName" to be present.
    if (check.failed()) {
        return check.reason;
    }
    Json& info = objectSlot(LightDocument::AccessoryInfo);
    if (upload.at("displayName").is_null()) {
        // After this the member is absent from the document, not null or empty.
        info.erase("displayName");
    } else {
        info["displayName"] = upload.at("displayName");
    }
    return std::nullopt;
}

// Derives the pairing document from the accessory info, so the two cannot disagree. A missing
// section or a value other than 1 reads as not pairing, and both members of the answer show the
// same state.
Json LightState::pairing() const
{
    const Json* bluetooth = JsonCoding::member(document(LightDocument::AccessoryInfo), "bt-info");
    const std::optional<qint64> pairing = bluetooth ? JsonCoding::integer(*bluetooth, "pairing") : std::nullopt;
    const int state = pairing.value_or(0) == 1 ? 1 : 0;
    return {{"bt-info", {{"pairing", state}, {"pairingStatus", state}}}};
}

// Starts or ends pairing by changing the accessory info. It does not ask whether the model
// supports a remote; LightApi::hasPath() turns such requests away earlier.
std::optional<QString> LightState::putPairing(const Json& upload)
{
    Checker check;
    if (!check.body(upload, {"bt-info"}, "the pairing body")) {
        return check.reason;
    }
    check.required(upload, "bt-info");
    // The order matters: at() is reached only when "bt-info" is known to be present.
    if (check.failed() || !check.object(upload.at("bt-info"), "\"bt-info\"")) {
        return check.reason;
    }
    const Json& request = upload.at("bt-info");
    check.allowOnly(request, {"pairing"}, "\"bt-info\"");
    check.required(request, "pairing");
    check.toggle(request, "pairing");
    if (check.failed()) {
        return check.reason;
    }

    Json& bluetooth = objectSlot(LightDocument::AccessoryInfo)["bt-info"];
    if (!bluetooth.is_object()) {
        // Replaces a section that is missing or no object; "pairing" is added just below.
        bluetooth = {{"paired", 0}, {"broadcastMode", 1}};
    }
    // The checks above have made sure that this is 0 or 1. Starting to pair leaves "paired" as it
    // was.
    if (request.at("pairing").get<int>() == 1) {
        bluetooth["pairing"] = 1;
    } else {
        // Ending the pairing also forgets a remote that was paired.
        bluetooth["pairing"] = 0;
        bluetooth["paired"] = 0;
        bluetooth.erase("remoteControl");
    }
    return std::nullopt;
}

// Changes only the two firmware members, so a display name or pairing state set earlier outlasts
// the update.
void LightState::installFirmware(const QString& version, int buildNumber)
{
    Json& info = objectSlot(LightDocument::AccessoryInfo);
    info["firmwareVersion"] = JsonCoding::toStdString(version);
    info["firmwareBuildNumber"] = buildNumber;
}
