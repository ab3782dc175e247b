#pragma once

#include "devices/light/AccessoryInfoPollIntervalManager.h"
#include "devices/light/DocumentExchangeHost.h"
#include "devices/light/DocumentSlot.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/accessoryinfo/BluetoothInfo.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/HttpResponse.h"
#include "foundation/requests/TransportError.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Where a document that a light sent on its own came from.
enum class ReceivedDataSource { webSocket, usb };

// The exchange of a light's documents with the light: it keeps the four document slots, polls what is due and adopts
// what the light replies or pushes, reporting each change to the light's manager; DocumentUploads sends the edits.
// The light's setters replace the copies, so every replacement is announced by the light.
//
// At most one request per document is in flight. Replies hold the host's reply context weakly.
//
// Main thread only.
class DocumentExchange final {
public:
    using PollCompletion = std::function<void(bool success)>;

    // The poll intervals are read once, here. The host outlives the exchange.
    explicit DocumentExchange(DocumentExchangeHost& host);
    DocumentExchange(const DocumentExchange&) = delete;
    DocumentExchange& operator=(const DocumentExchange&) = delete;

    DocumentSlot<LightValues>& lightValues() { return m_lightValues; }
    const DocumentSlot<LightValues>& lightValues() const { return m_lightValues; }
    DocumentSlot<LightSettings>& lightSettings() { return m_lightSettings; }
    const DocumentSlot<LightSettings>& lightSettings() const { return m_lightSettings; }
    DocumentSlot<AccessoryInfo>& accessoryInfo() { return m_accessoryInfo; }
    const DocumentSlot<AccessoryInfo>& accessoryInfo() const { return m_accessoryInfo; }
    // Only the confirmed copy is used: the program never edits the battery info.
    DocumentSlot<BatteryInfo>& batteryInfo() { return m_batteryInfo; }
    const DocumentSlot<BatteryInfo>& batteryInfo() const { return m_batteryInfo; }

    AccessoryInfoPollIntervalManager& accessoryInfoPollIntervalManager() { return m_accessoryInfoPollIntervalManager; }

    // Whether the light has been reported to its manager as initialised since it last became reachable.
    bool reportedInitialized() const { return m_reportedInitialized; }
    void forgetReportedInitialized() { m_reportedInitialized = false; }
    // Requests that were outstanding when the light went away must not block it when it comes back.
    void clearInFlight();

    // See LightDevice for these.
    void receiveDataFromDevicesIfNeeded();
    void requestGetLightValues(PollCompletion completionHandler);
    void requestGetLightSettings(PollCompletion completionHandler);
    void requestGetAccessoryInfo(PollCompletion completionHandler);
    void requestGetBatteryInfo(PollCompletion completionHandler);
    void applyAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo);
    void handleReceivedData(RequestUrl url, const std::optional<QByteArray>& data, ReceivedDataSource source);

private:
    template <typename T>
    using ReceivedHandler = void (DocumentExchange::*)(std::unique_ptr<T> record,
                                                       const std::optional<HttpResponse>& response,
                                                       const PollCompletion& completionHandler);

    // Sends a GET of the path unless the document's request is in flight (the battery info has no such guard), and
    // hands the reply to the handler; completes at once with false when nothing was sent.
    template <typename T>
    void poll(RequestUrl path, DocumentSlot<T>* guarded, ReceivedHandler<T> handler, PollCompletion completionHandler);
    void lightValuesReceived(std::unique_ptr<LightValues> values, const std::optional<HttpResponse>& response,
                             const PollCompletion& completionHandler);
    void lightSettingsReceived(std::unique_ptr<LightSettings> settings, const std::optional<HttpResponse>& response,
                               const PollCompletion& completionHandler);
    void accessoryInfoReceived(std::unique_ptr<AccessoryInfo> accessoryInfo,
                               const std::optional<HttpResponse>& response, const PollCompletion& completionHandler);
    void batteryInfoReceived(std::unique_ptr<BatteryInfo> batteryInfo, const std::optional<HttpResponse>& response,
                             const PollCompletion& completionHandler);
    // The pushed document decoded like a reply; nothing (logged) when it does not decode.
    template <typename T> std::unique_ptr<T> decodePushed(RequestUrl url, const QByteArray& data) const;

    DocumentExchangeHost& m_host;
    DocumentSlot<LightValues> m_lightValues;
    DocumentSlot<LightSettings> m_lightSettings;
    DocumentSlot<AccessoryInfo> m_accessoryInfo;
    DocumentSlot<BatteryInfo> m_batteryInfo;
    AccessoryInfoPollIntervalManager m_accessoryInfoPollIntervalManager;
    std::chrono::duration<double> m_lightValuesPollInterval;
    std::chrono::duration<double> m_lightSettingsPollInterval;
    std::chrono::duration<double> m_batteryInfoPollInterval;
    bool m_reportedInitialized = false;
};
