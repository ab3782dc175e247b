#pragma once

#include "tests/support/lightsim/SimulatedProduct.h"

#include "foundation/json/JsonCoding.h"
#include "tests/support/lightsim/SceneEffect.h"

#include <array>
#include <optional>

enum class LightDocument { AccessoryInfo, Lights, Settings, BatteryInfo };

// The documents a simulated light keeps, as JSON in the light's own wire form, and the rules by which it takes an
// upload. It deliberately knows nothing of the application's records: it checks every upload against the light's
// ranges and capabilities on its own, so a test sees when the application sends something a light would refuse
// (a value out of range, a wrong JSON type such as 40.0 for an integer, a section the model does not have).
//
// Every upload operation answers the reason for refusing it, or nothing when the light took it.
class LightState final {
public:
    LightState(const SimulatedProduct& product, const QString& serialNumber);

    const SimulatedProduct& product() const { return m_product; }

    // The document as a GET answers it; null for the battery info of a light without a battery.
    const Json& document(LightDocument document) const;
    // Replaces a document as the light's own buttons or app would; taken unchecked.
    void setDocument(LightDocument document, Json value);

    std::optional<QString> putLights(const Json& upload);
    // What the strip plays for the script scene it was last given; nothing while it plays none.
    const std::optional<SceneEffect>& sceneEffect() const { return m_sceneEffect; }
    std::optional<QString> putSettings(const Json& upload);
    std::optional<QString> putAccessoryInfo(const Json& upload);

    // The pairing resource of a light with a remote: {"bt-info":{"pairing":..,"pairingStatus":..}}.
    Json pairing() const;
    std::optional<QString> putPairing(const Json& upload);

    // After a restart with a new image.
    void installFirmware(const QString& version, int buildNumber);

private:
    Json& slot(LightDocument document) { return m_documents.at(static_cast<std::size_t>(document)); }
    Json& objectSlot(LightDocument document);

    SimulatedProduct m_product;
    std::array<Json, 4> m_documents; // indexed by LightDocument
    std::optional<SceneEffect> m_sceneEffect;
};
