/*
 * Connects a light's document exchange and uploads to the light itself through one adapter that
 * implements both host interfaces. It keeps no records or flags of its own, only a reference to
 * the light, so both sides work on the same light.
 */
#pragma once

#include "devices/light/DocumentExchangeHost.h"
#include "devices/light/DocumentUploadsHost.h"

class LightDevice;

// The light as the host of its document exchange and uploads: each answer is the light's own, so the product
// classes' overrides of its hooks take effect. Main thread only; it lives as long as its light.
class LightDocumentHost final : public DocumentExchangeHost, public DocumentUploadsHost {
public:
    // Only binds the reference and calls nothing on the light, so it can run while the light is
    // still being constructed.
    explicit LightDocumentHost(LightDevice& light) : m_light(light) {}

    QObject& replyContext() override;
    Clock& clock() const override;
    const Preferences& preferences() const override;
    bool isBusy() const override;
    bool lightValuesHeld() const override;
    bool pushesChanges() override;
    bool hasBattery() const override;
    bool supportsSetAccessoryInfo() const override;
    bool useJavascriptScenes() const override;
    bool fastSwitchesJavascriptScenes() const override;
    SceneGenerator* sceneGenerator() override;
    QString description() const override;

    // The light's own createRequest can come back null, which LightInitialization::identify()
    // tests before it sends; treat these results the same way.
    std::shared_ptr<DeviceRequest> createRequest(RequestMethod method, RequestUrl path) const override;
    std::shared_ptr<DeviceRequest> createRequest(RequestMethod method, RequestUrl path,
                                                 const QByteArray& body) const override;
    RequestSendable* deviceConnection() override;
    DecodingOptions decodingOptions() const override;
    EncodingOptions encodingOptions() const override;

    // The setters taking a unique_ptr take ownership: the caller has to move its record in and is
    // left with an empty pointer.
    void setOriginalLightValues(std::unique_ptr<LightValues> values) override;
    void setCurrentLightValues(std::unique_ptr<LightValues> values) override;
    void setOriginalLightSettings(std::unique_ptr<LightSettings> settings) override;
    void setCurrentLightSettings(std::unique_ptr<LightSettings> settings) override;
    void setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo) override;
    void adoptCurrentAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo) override;
    void setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo) override;
    void adoptDisplayName() override;

    void updateApiForbidden(bool forbidden) override;
    void willChangeCurrentLightValues(const LightValues& values) override;
    void report(DeviceEvent event) override;
    void reportInitialized() override;
    bool recordDelivery(ChangeDelivery::Event event) override;
    bool shouldDownloadBluetoothPairing() override;
    void requestGetBLEPairing(PairingCompletion completionHandler) override;

private:
    // Constness does not pass through a reference, so the const overrides above can still reach
    // non-const members of the light.
    LightDevice& m_light;
};
