#pragma once

#include "devices/light/ChangeDelivery.h"
#include "devices/light/DeviceEvent.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/accessoryinfo/BluetoothInfo.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/TransportError.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Preferences;
class QObject;
class RequestSendable;

// What DocumentExchange needs of the light whose documents it exchanges: its clock and preferences, whether it may
// be polled, its requests and connection, the setters that replace (and announce) its copies, its hooks, and its
// manager. The light plays it; tests play it without a light.
class DocumentExchangeHost {
public:
    using PairingCompletion =
        std::function<void(std::optional<BluetoothInfo::PairingState> state, const std::optional<TransportError>&)>;

    DocumentExchangeHost() = default;
    virtual ~DocumentExchangeHost() = default;
    DocumentExchangeHost(const DocumentExchangeHost&) = delete;
    DocumentExchangeHost& operator=(const DocumentExchangeHost&) = delete;
    DocumentExchangeHost(DocumentExchangeHost&&) = delete;
    DocumentExchangeHost& operator=(DocumentExchangeHost&&) = delete;

    // Replies are dropped once it is gone.
    virtual QObject& replyContext() = 0;
    virtual Clock& clock() const = 0;
    virtual const Preferences& preferences() const = 0;
    // Initialising, not answering, hidden or receiving a firmware image.
    virtual bool isBusy() const = 0;
    // The light values are held (LightValuesHold): they are not polled, the other documents are.
    virtual bool lightValuesHeld() const = 0;
    // The light pushes its changes (secure channel, USB reports), so polls would only repeat them.
    virtual bool pushesChanges() = 0;
    virtual bool hasBattery() const = 0;

    // Nothing (logged) when no request can be made.
    virtual std::shared_ptr<DeviceRequest> createRequest(RequestMethod method, RequestUrl path) const = 0;
    virtual RequestSendable* deviceConnection() = 0;
    virtual DecodingOptions decodingOptions() const = 0;

    virtual void setOriginalLightValues(std::unique_ptr<LightValues> values) = 0;
    virtual void setCurrentLightValues(std::unique_ptr<LightValues> values) = 0;
    virtual void setOriginalLightSettings(std::unique_ptr<LightSettings> settings) = 0;
    virtual void setCurrentLightSettings(std::unique_ptr<LightSettings> settings) = 0;
    virtual void setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo) = 0;
    // The working accessory info with what follows from it: the hidden state, the display name and, where the
    // light lets its accessory info be set, the Wi-Fi record.
    virtual void adoptCurrentAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo) = 0;
    virtual void setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo) = 0;

    // The hooks of the product classes (see LightDevice).
    virtual void updateApiForbidden(bool forbidden) = 0;
    virtual void willChangeCurrentLightValues(const LightValues& values) = 0;

    // The light's reports to its manager.
    virtual void report(DeviceEvent event) = 0;
    virtual void reportInitialized() = 0;
    // What the light's answers tell of whether it takes changes; true when that changed.
    virtual bool recordDelivery(ChangeDelivery::Event event) = 0;
    virtual bool shouldDownloadBluetoothPairing() = 0;
    virtual void requestGetBLEPairing(PairingCompletion completionHandler) = 0;
};
