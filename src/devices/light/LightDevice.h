#pragma once

#include "devices/discovery/NetService.h"
#include "devices/light/AccessoryInfoPollIntervalManager.h"
#include "devices/light/ChangeDelivery.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/DocumentExchange.h"
#include "devices/light/DocumentUploads.h"
#include "devices/light/LightCapabilities.h"
#include "devices/light/LightClassConstants.h"
#include "devices/light/LightDeviceReachability.h"
#include "devices/light/LightDocumentHost.h"
#include "devices/light/LightEditor.h"
#include "devices/light/LightInitialization.h"
#include "devices/light/LightNaming.h"
#include "devices/light/LightTransport.h"
#include "devices/light/LightValuesHold.h"
#include "devices/light/LinkedControls.h"
#include "devices/light/RemotePairing.h"
#include "devices/pinger/DevicePinger.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/accessoryinfo/BluetoothInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/DeviceType.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/HttpResponse.h"
#include "foundation/requests/RequestSendable.h"
#include "foundation/requests/TransportError.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DeviceManagement;
class LightSceneControl;
class PairingBluetoothInfo;

// One light. Everything else edits a light only through this object: the interface and the local control server
// change its working copies, the device manager creates it, runs its update cycle and receives its reports. Its class
// constants come from the traits of its product's row (LightClassConstants); the few products whose behaviour differs
// derive from it.
//
// The object is a façade over the parts that hold the state: the document exchange (the slots of the light values,
// settings, accessory info and battery info, and their uploads and polls), the transport, remote pairing and linked
// controls. For each document the confirmed copy (original...: what the light last reported or accepted) and the
// working copy (current...: what the rest of the program edits) are handed out as raw pointers, the light values
// read-only, as only the edits here change them; replacing a copy through the setters here emits its change signal,
// so observers re-attach.
//
// Life cycle: a light starts initialising and unreachable. When it becomes reachable it fetches accessory info,
// settings, light values and (with a battery) battery info in that order, starting the whole chain again after a
// pause when a step failed, a limited number of times (LightInitialization); its first accessory info makes it
// known to the manager (deviceInitialized), and "deviceDidFinishInitialization" is posted when the chain ends. From
// then on the manager's tick calls sendDataToDevicesIfNeeded() (upload the first pending difference: values, then
// settings, then the display name) and, when that sent nothing and polling is allowed, receiveDataFromDevicesIfNeeded()
// (fetch the first document whose interval has passed). Values under a hold (LightValuesHold) are passed over by
// both. At most one request per document is in flight; replies are
// handled on the main thread and hold the light weakly. DocumentUploads describes what happens to an upload the light
// keeps refusing.
//
// Main thread only.
class LightDevice : public QObject, public LightClassConstants {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightDevice)
    Q_PROPERTY(QString uid READ uid CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(AccessoryInfo* currentAccessoryInfo READ observedCurrentAccessoryInfo NOTIFY currentAccessoryInfoChanged)
    Q_PROPERTY(
        AccessoryInfo* originalAccessoryInfo READ observedOriginalAccessoryInfo NOTIFY originalAccessoryInfoChanged)
    Q_PROPERTY(LightValues* originalLightValues READ observedOriginalLightValues NOTIFY originalLightValuesChanged)
    Q_PROPERTY(LightValues* currentLightValues READ observedCurrentLightValues NOTIFY currentLightValuesChanged)
    Q_PROPERTY(BatteryInfo* batteryInfo READ observedBatteryInfo NOTIFY batteryInfoChanged)
    Q_PROPERTY(WifiInfo* wifiInfo READ observedWifiInfo NOTIFY wifiInfoChanged)
    Q_PROPERTY(
        LightSettings* originalLightSettings READ observedOriginalLightSettings NOTIFY originalLightSettingsChanged)
    Q_PROPERTY(LightSettings* currentLightSettings READ observedCurrentLightSettings NOTIFY currentLightSettingsChanged)
    Q_PROPERTY(bool initializing READ initializing NOTIFY initializingChanged)
    Q_PROPERTY(bool reachable READ reachable WRITE setReachable NOTIFY reachableChanged)
    // The light took no connection for an upload until it was given up, and has not answered since (ChangeDelivery).
    Q_PROPERTY(bool changeNotTaken READ changeNotTaken NOTIFY changeNotTakenChanged)
    // Derived from the working light values; false without them.
    Q_PROPERTY(bool powerOn READ powerOn WRITE setPowerOn NOTIFY powerOnChanged)
    // A product class that can lose API access emits the change signal.
    Q_PROPERTY(bool apiAccessDisabled READ apiAccessDisabled NOTIFY apiAccessDisabledChanged)
    // The LED indicators' brightness in the working settings; 100 for what the light does not have.
    Q_PROPERTY(int wiFiLEDIndicatorBrightness READ wiFiLEDIndicatorBrightness WRITE setWiFiLEDIndicatorBrightness)
    Q_PROPERTY(int favouriteLEDIndicatorBrightness READ favouriteLEDIndicatorBrightness WRITE
                   setFavouriteLEDIndicatorBrightness)
    // The remote control, derived from the Bluetooth record of the working accessory info.
    Q_PROPERTY(bool isPairingRemote READ isPairingRemote WRITE setIsPairingRemote NOTIFY isPairingRemoteChanged)
    Q_PROPERTY(bool isRemotePaired READ isRemotePaired NOTIFY isRemotePairedChanged)
    Q_PROPERTY(bool isRemoteConnected READ isRemoteConnected NOTIFY isRemoteConnectedChanged)
    Q_PROPERTY(std::optional<QString> pairingActionLocalizedString READ pairingActionLocalizedString NOTIFY
                   pairingActionLocalizedStringChanged)
    Q_PROPERTY(std::optional<QString> pairedStateLocalizedString READ pairedStateLocalizedString NOTIFY
                   pairedStateLocalizedStringChanged)
    Q_PROPERTY(
        QImage connectedRemoteControlImage READ connectedRemoteControlImage NOTIFY connectedRemoteControlImageChanged)
    Q_PROPERTY(std::optional<QString> remoteControlTooltip READ remoteControlTooltip NOTIFY remoteControlTooltipChanged)

public:
    // A light found by DNS-SD (with its resolved service) or, without a service, one whose transport is attached
    // later. The name is the service's, replaced by the user's custom name for it when there is one.
    LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, QObject* parent = nullptr);
    // The same for a light of a product.
    // The traits are referenced: they outlive every light, as the rows of the product table do.
    LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, const ProductTraits& traits,
                QObject* parent = nullptr);
    // The same with traits of its own, which the light keeps.
    LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, ProductTraits&& traits,
                QObject* parent = nullptr);
    // A light attached by USB: named after the device's product name (or the user's custom
    // name for it), reached through framed requests on the device.
    LightDevice(DeviceManagement& manager, std::shared_ptr<USBDevice> usbDevice, const ProductTraits& traits,
                QObject* parent = nullptr);
    ~LightDevice() override;

    using Completion = std::function<void()>;

    DeviceManagement& manager() const { return m_manager; }
    // The manager's clock, on which every timer of the light and of what it owns runs.
    Clock& clock() const;
    // The manager's preferences, which the light and its parts read and write.
    const Preferences& preferences() const;

    // Identity and naming ------------------------------------------------------------------------------------------

    const QString& uid() const { return m_uid; }
    // Taken at the first use rather than at construction, where a product class's internalName() is not in
    // effect yet.
    const QString& name() const { return m_naming.name(); }
    // A change renames the light: the user's name is kept as the custom name of the internal name (renaming back to
    // the internal name forgets it), becomes the display name to upload where the class allows it, and is reported.
    void setName(const QString& name) { m_naming.setName(name); }
    bool hidden() const { return m_naming.hidden(); }
    // A change is stored by serial number under "HiddenDeviceIdentifiers" and reported; showing a light fetches it
    // afresh. Without accessory info only the flag changes.
    void setHidden(bool hidden) { m_naming.setHidden(hidden); }
    // The light's own name before any renaming: its service's name, else its USB device's, else "".
    virtual QString internalName() const { return m_transport.internalName(); }
    // "<ClassName: 0x...> name", for log lines: they name the light as it is called now.
    QString description() const { return m_naming.description(); }

    // The text stored for the name under "CustomDeviceNames", if any.
    std::optional<QString> customName(const QString& name) const { return m_naming.customName(name); }
    void saveCustomName() { m_naming.saveCustomName(); }
    // Takes over a non-empty display name the light reports, where the class lets the user set it.
    void adoptDisplayName() { m_naming.adoptDisplayName(); }
    // Sets hidden from "HiddenDeviceIdentifiers" once the serial number is known.
    void updateHiddenState() { m_naming.updateHiddenState(); }

    // Transports and requests -------------------------------------------------------------------------------------

    const std::optional<NetService>& bonjourService() const { return m_transport.bonjourService(); }
    HTTPDeviceConnection* httpConnection() const { return m_transport.httpConnection(); }
    // The HID device of a light attached by USB; null for a light found by DNS-SD.
    const std::shared_ptr<USBDevice>& usbDevice() const { return m_transport.usbDevice(); }
    // The USB request channel, made by the first request of a USB light; null before and for other lights.
    USBDeviceConnection* usbConnection() const { return m_transport.usbConnection(); }
    // The root URL of the light's requests: "http://usb-<location in lower-case hex>" for a USB light, whose
    // connection only uses the path and query; "http://host:port" for a resolved service ("ws://" or "wss://" where
    // the class speaks WebSockets); the port of a service of another type than "_vlb._tcp." is 9123. Nothing without
    // a host name or a port.
    std::optional<QString> baseURL() const { return m_transport.baseURL(supportsWebSockets()); }
    // The numeric text of the service's first resolved address.
    std::optional<QString> ipAddress() const { return m_transport.ipAddress(); }
    // Where discovery resolved the light's service to now (the same host by other addresses): its connections and
    // its pinger go there from now on.
    void reachAt(const QList<QHostAddress>& addresses);
    // A request to the path on the base URL; nothing (logged) when no URL can be formed.
    std::shared_ptr<DeviceRequest> createRequest(RequestMethod method, RequestUrl path,
                                                 std::optional<QByteArray> data = std::nullopt) const
    {
        return m_transport.createRequest(baseURL(), method, path, std::move(data));
    }
    // The connection the next request goes out on; every request of the light is sent through it.
    RequestSendable* deviceConnection() { return m_transport.deviceConnection(); }
    // The secure channel of a light whose class speaks WebSockets; null until it is first needed, while it cannot
    // be made, and after closeWebSocketConnection().
    WebSocketDeviceConnection* webSocketConnection() const { return m_transport.webSocketConnection(); }
    // Makes the secure channel this light's transport: creates and connects it when there is none, or connects it
    // again when its socket has gone. True when the channel is the transport, open or not, which means the light
    // pushes its changes and is not polled; false only without a usable base URL or certificate folder. A channel
    // that cannot be made (its certificate authority does not load) stays the transport: the failure is logged once
    // and the channel is tried again after a growing pause. Only for classes that speak WebSockets.
    bool startWebSocketConnection() { return m_transport.startWebSocketConnection(); }
    // Closes the channel's socket with 1000 (normal closure) and forgets the channel.
    void closeWebSocketConnection() { m_transport.closeWebSocketConnection(); }

    // Documents ---------------------------------------------------------------------------------------------------

    // The light's records are read here and changed only through the light's own functions: the edits (LightEditor,
    // setScene(), restoreConfirmedLightValues()) and the requests, so that every change keeps the light's bounds and
    // is uploaded. The parts that change the records (LightEditor, LightNaming, RemotePairing, LightInitialization,
    // DocumentUploads) are handed the document exchange when the light makes them; nothing hands it out afterwards.
    // A record is replaced whole only with a WholeRecordKey: by the light itself, by its document host with what the
    // light answered, and by a test, which sets up a record's state as a reply or an edit would leave it, without
    // either. Only the tests define RecordsKey (tests/support/LightRecords.h; the source check refuses it anywhere
    // else), so no product code can make a key from it.
    struct RecordsKey;
    class WholeRecordKey final {
    public:
        explicit WholeRecordKey(const RecordsKey& /*key*/) {}

    private:
        friend class LightDevice;
        friend class LightDocumentHost;
        WholeRecordKey() = default;
    };
    const AccessoryInfo* currentAccessoryInfo() const { return m_documents.accessoryInfo().working(); }
    void setCurrentAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo, WholeRecordKey /*key*/);
    const AccessoryInfo* originalAccessoryInfo() const { return m_documents.accessoryInfo().confirmed(); }
    void setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo, WholeRecordKey /*key*/);
    const LightValues* originalLightValues() const { return m_documents.lightValues().confirmed(); }
    void setOriginalLightValues(std::unique_ptr<LightValues> values, WholeRecordKey /*key*/);
    const LightValues* currentLightValues() const { return m_documents.lightValues().working(); }
    void setCurrentLightValues(std::unique_ptr<LightValues> values, WholeRecordKey /*key*/);
    const LightSettings* originalLightSettings() const { return m_documents.lightSettings().confirmed(); }
    void setOriginalLightSettings(std::unique_ptr<LightSettings> settings, WholeRecordKey /*key*/);
    const LightSettings* currentLightSettings() const { return m_documents.lightSettings().working(); }
    void setCurrentLightSettings(std::unique_ptr<LightSettings> settings, WholeRecordKey /*key*/);
    const BatteryInfo* batteryInfo() const { return m_documents.batteryInfo().confirmed(); }
    void setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo, WholeRecordKey /*key*/);
    const WifiInfo* wifiInfo() const { return m_wifiInfo.get(); }
    void setWifiInfo(std::unique_ptr<WifiInfo> wifiInfo, WholeRecordKey /*key*/);

    // A request for that document is in flight.
    bool updatingAccessoryInfo() const { return m_documents.accessoryInfo().inFlight(); }
    bool updatingLightValues() const { return m_documents.lightValues().inFlight(); }
    bool updatingLightSettings() const { return m_documents.lightSettings().inFlight(); }

    // Holds the light values back, neither uploaded nor polled, while the returned object lives (LightValuesHold).
    std::unique_ptr<LightValuesHold> holdLightValues() { return m_lightValuesHolds.take(); }
    // Whether a hold on the light values lives.
    bool lightValuesHeld() const { return m_lightValuesHolds.any(); }
    // While a firmware image is on its way (from the prepare request until the execute) the light is neither
    // uploaded to nor polled. Set by the light's firmware updater.
    bool isSendingFirmware() const { return m_sendingFirmware; }
    void setSendingFirmware(bool sending) { m_sendingFirmware = sending; }
    // While set, the light's firmware updater waits for the light to come back from its restart. A light attached
    // by USB comes back as a new object, so the manager keeps this one until the wait ends, even when its device is
    // gone: its updater is the one that recognises the new object. Set by the light's firmware updater.
    bool isAwaitingRestart() const { return m_awaitingRestart; }
    void setAwaitingRestart(bool awaiting)
    {
        changeFlag(m_awaitingRestart, awaiting, &LightDevice::awaitingRestartChanged);
    }
    bool powerOn() const { return m_editor.powerOn(); }
    void setPowerOn(bool powerOn) { m_editor.setPowerOn(powerOn); }
    // Inverts the working on state and posts "lightsDidSwitch"; nothing without working values.
    void toggleOnOff() { m_editor.toggleOnOff(); }

    AccessoryInfoPollIntervalManager& accessoryInfoPollIntervalManager()
    {
        return m_documents.accessoryInfoPollIntervalManager();
    }
    void updateAccessoryInfoPollIntervalManagerContext(AccessoryInfoPollIntervalManager::Context context)
    {
        accessoryInfoPollIntervalManager().setContext(context);
    }

    // Class constants and capabilities (LightClassConstants, LightCapabilities) ----------------------------------

    // A product class that can lose API access overrides it.
    virtual bool apiAccessDisabled() const { return false; }
    // The firmware build of the working accessory info.
    std::optional<int> runningFirmwareBuild() const override { return m_capabilities.runningFirmwareBuild(); }
    // The user-defaults double "enforcedBrightnessMinimum", read at every access.
    virtual double minimumBrightness() const { return m_capabilities.enforcedBrightnessMinimum(); }
    // 100, or the power supply's limit where the traits say it limits the light and the light reported one.
    virtual double maximumBrightness() const { return m_capabilities.maximumBrightness(); }
    // The light's brightness range: raised to the minimum first, then lowered to the maximum, so that a light whose
    // maximum lies below its minimum gets its maximum.
    double clampedBrightness(double brightness) const { return m_capabilities.clampedBrightness(brightness); }
    DecodingOptions decodingOptions() const { return m_capabilities.decodingOptions(); }
    EncodingOptions encodingOptions() const { return m_capabilities.encodingOptions(); }
    // The device type code: from the USB product of a USB light, else from the service's TXT record ("dt"), if any.
    virtual std::optional<DeviceType> deviceType() const { return m_capabilities.deviceType(); }
    // The version of the image that ships for firmwareFileName(), read once through the services' reader; ("", 0)
    // without a reader or when no image ships.
    FirmwareVersionInfo versionInfo() const { return m_capabilities.versionInfo(); }
    // The running build is below the shipped image's and the product takes updates at that build; false without
    // working accessory info.
    bool isFirmwareUpdateAvailable() const { return m_capabilities.isFirmwareUpdateAvailable(); }
    bool isCriticalFirmwareUpdateAvailable() const { return m_capabilities.isCriticalFirmwareUpdateAvailable(); }
    // "<version> (<build>)" of versionInfo().
    QString firmwareDisplayVersion() const { return m_capabilities.firmwareDisplayVersion(); }

    // Hooks of the product classes; nothing in the base class.
    // Called with true after a 403 to the light-values poll and with false after a 200.
    virtual void updateApiForbidden(bool /*forbidden*/) {}
    // Called with the values of a successful poll just before they replace a differing working copy.
    virtual void willChangeCurrentLightValues(const LightValues& /*values*/) {}
    // Records the illuminance the remote's auto mode last measured, under "lastMeasuredLuxValue_<serial>".
    void logLastMeasuredLuxValue() { m_remotePairing.logLastMeasuredLuxValue(); }
    // The control of the scenes the light plays; null for a light that plays none (yet: at the build it runs).
    virtual LightSceneControl* sceneControl() { return nullptr; }

    // Update cycle --------------------------------------------------------------------------------------------------

    // Uploads the first pending difference. True when the light is busy (initialising, unreachable, hidden, sending
    // firmware) or an upload is pending, whether or not a request left in this call; false when there is nothing to
    // upload but held light values. The manager polls the light only after false.
    virtual bool sendDataToDevicesIfNeeded() { return m_uploads.sendDataToDevicesIfNeeded(); }
    // Sends at most one poll: the first due document of light values (unless held), settings, accessory info, battery
    // info.
    virtual void receiveDataFromDevicesIfNeeded() { m_documents.receiveDataFromDevicesIfNeeded(); }

    // Puts the working light values, settings and display name back to the confirmed ones where they differ (the
    // light takes its own name again): the manager does so when it takes control of the lights again, so that an
    // edit made while it did not is never sent later.
    void discardUnsentChanges();
    // Puts a copy of the confirmed light values in place of the working ones: an edit the user decided not to send is
    // dropped. Nothing without confirmed values.
    void restoreConfirmedLightValues();

    // Whether the light takes the changes it is sent, as its answers tell (ChangeDelivery).
    bool changeNotTaken() const { return m_changeDelivery.state() == ChangeDelivery::State::notTaken; }
    // Moves the state on by what an answer, or the lack of one, told; true when it changed, which is announced.
    bool recordDelivery(ChangeDelivery::Event event);

    // Uploads. The completion of the light values runs exactly once on every path while the light exists; the
    // other two run after the reply, or at once when nothing was sent.
    void requestSetLightValues(Completion done) { m_uploads.requestSetLightValues(std::move(done)); }
    void requestSetLightSettings(Completion done) { m_uploads.requestSetLightSettings(std::move(done)); }
    void requestSetAccessoryInfo(Completion done) { m_uploads.requestSetAccessoryInfo(std::move(done)); }

    // Polls. The completion gets true when a usable reply was applied; it runs at once with false when nothing was
    // sent (a request of the document in flight, or no request could be made).
    using PollCompletion = DocumentExchange::PollCompletion;
    void requestGetLightValues(PollCompletion done) { m_documents.requestGetLightValues(std::move(done)); }
    void requestGetLightSettings(PollCompletion done) { m_documents.requestGetLightSettings(std::move(done)); }
    void requestGetAccessoryInfo(PollCompletion done) { m_documents.requestGetAccessoryInfo(std::move(done)); }
    void requestGetBatteryInfo(PollCompletion done) { m_documents.requestGetBatteryInfo(std::move(done)); }
    // The remote-control pairing state: Pairing or NotPairing, nothing when the light did not report one.
    using PairingCompletion = RemotePairing::PairingCompletion;
    void requestGetBLEPairing(PairingCompletion done) { m_remotePairing.requestGetBLEPairing(std::move(done)); }

    // Adopts an accessory info the light sent; the first one makes the light known to the manager.
    void applyAccessoryInfo(std::unique_ptr<AccessoryInfo> info) { m_documents.applyAccessoryInfo(std::move(info)); }
    // A document the light pushed (secure channel notification, USB report). Decoded like a reply, with the light's
    // brightness limits and temperature handling; a body that does not decode is logged and dropped.
    void handleReceivedData(RequestUrl url, const std::optional<QByteArray>& data, ReceivedDataSource source)
    {
        m_documents.handleReceivedData(url, data, source);
    }

    // Value editing (LightEditor) and linked controls --------------------------------------------------------------

    // The visible lights of the same kind (isAmbientLight) that follow this one while controls are linked; only
    // scene-capable ones while this light plays a scene.
    QList<LightDevice*> linkedDevices() const { return m_linkedControls.linkedDevices(); }

    // The edits of the working copies; LightEditor says what each does.
    void setColorTemperature(qint64 temperature) { m_editor.setColorTemperature(temperature); }
    void leaveScene() { m_editor.leaveScene(); }
    void leaveSceneForConfirmedColour() { m_editor.leaveSceneForConfirmedColour(); }
    void setHue(double hue) { m_editor.setHue(hue); }
    void setSaturation(double saturation) { m_editor.setSaturation(saturation); }
    void setBrightness(double brightness) { m_editor.setBrightness(brightness); }
    void setBrightnessUpToMaximum(double brightness) { m_editor.setBrightnessUpToMaximum(brightness); }
    void setScene(std::unique_ptr<LightScene> scene) { m_editor.setScene(std::move(scene)); }
    void setDefaultColorTemperature(int temperature) { m_editor.setDefaultColorTemperature(temperature); }
    void setDefaultHue(double hue) { m_editor.setDefaultHue(hue); }
    void setDefaultSaturation(double saturation) { m_editor.setDefaultSaturation(saturation); }
    void setDefaultBrightness(double brightness) { m_editor.setDefaultBrightness(brightness); }
    void setEnergySavingBrightness(double brightness) { m_editor.setEnergySavingBrightness(brightness); }
    void setWiFiLEDBrightness(int brightness) { m_editor.setWiFiLEDBrightness(brightness); }
    void setFavouriteLEDBrightness(int brightness) { m_editor.setFavouriteLEDBrightness(brightness); }
    void setPowerOnBehavior(int behavior) { m_editor.setPowerOnBehavior(behavior); }
    void setBypassBattery(bool bypass) { m_editor.setBypassBattery(bypass); }
    void setEnergySavingEnabled(bool enabled) { m_editor.setEnergySavingEnabled(enabled); }
    void setEnergySavingBrightnessAdjustmentEnabled(bool enabled)
    {
        m_editor.setEnergySavingBrightnessAdjustmentEnabled(enabled);
    }
    void setEnergySavingMinimumBatteryLevel(int level) { m_editor.setEnergySavingMinimumBatteryLevel(level); }
    void setRemoteTargetLuxValue(int lux) { m_editor.setRemoteTargetLuxValue(lux); }
    void setHueSaturationBasedColor(const QColor& colour, bool useBrightness)
    {
        m_editor.setHueSaturationBasedColor(colour, useBrightness);
    }
    void setDefaultHueSaturationBasedColor(const QColor& colour, bool useBrightness)
    {
        m_editor.setDefaultHueSaturationBasedColor(colour, useBrightness);
    }
    int wiFiLEDIndicatorBrightness() const { return m_editor.wiFiLEDIndicatorBrightness(); }
    void setWiFiLEDIndicatorBrightness(int brightness) { m_editor.setWiFiLEDIndicatorBrightness(brightness); }
    int favouriteLEDIndicatorBrightness() const { return m_editor.favouriteLEDIndicatorBrightness(); }
    void setFavouriteLEDIndicatorBrightness(int brightness) { m_editor.setFavouriteLEDIndicatorBrightness(brightness); }
    bool hasWiFiLEDIndicatorSetting() const { return m_editor.hasWiFiLEDIndicatorSetting(); }
    bool hasFavouriteLEDIndicatorSetting() const { return m_editor.hasFavouriteLEDIndicatorSetting(); }

    // Remote pairing (RemotePairing) -------------------------------------------------------------------------------

    // False without remote support or without a Bluetooth record. Setting it edits the working record only: true
    // starts pairing; false ends it and marks the remote unpaired.
    bool isPairingRemote() const { return m_remotePairing.isPairingRemote(); }
    void setIsPairingRemote(bool pairing) { m_remotePairing.setIsPairingRemote(pairing); }
    bool isRemotePaired() const { return m_remotePairing.isRemotePaired(); }
    bool isRemoteConnected() const { return m_remotePairing.isRemoteConnected(); }
    // "Unpair" or "Start Pairing…"; nothing without remote support.
    std::optional<QString> pairingActionLocalizedString() const
    {
        return m_remotePairing.pairingActionLocalizedString();
    }
    // "Connected" or "Paired"; nothing unless paired.
    std::optional<QString> pairedStateLocalizedString() const { return m_remotePairing.pairedStateLocalizedString(); }
    // "remotecontrol_<accessory id in lower case>", "remotecontrol_paired" or "remotecontrol_disconnected"; nothing
    // without remote support or Bluetooth record.
    std::optional<QString> connectedRemoteControlImageName() const
    {
        return m_remotePairing.connectedRemoteControlImageName();
    }
    // The image of that name from the application's resources; null when there is none.
    QImage connectedRemoteControlImage() const { return m_remotePairing.connectedRemoteControlImage(); }
    std::optional<QString> remoteControlTooltip() const { return m_remotePairing.remoteControlTooltip(); }
    // PUT {"bt-info":{"pairing":1}} and {"bt-info":{"pairing":0}}; the completion runs once, whatever the outcome.
    void requestSetBLEPairing(Completion done) { m_remotePairing.requestSetBLEPairing(std::move(done)); }
    void requestDisconnectBLEPairing(Completion done) { m_remotePairing.requestDisconnectBLEPairing(std::move(done)); }
    void requestSetBluetoothPairing(const PairingBluetoothInfo& pairingInfo, Completion done)
    {
        m_remotePairing.requestSetBluetoothPairing(pairingInfo, std::move(done));
    }

    // Initialisation and reachability (LightInitialization, LightDeviceReachability) ----------------------------

    bool initializing() const { return m_initialization.initializing(); }
    bool reachable() const { return m_initialization.reachable(); }
    // Becoming reachable starts the initialisation chain; becoming unreachable cancels the outstanding HTTP
    // requests. A change is reported to the manager once the light was known to it.
    void setReachable(bool reachable) { m_initialization.setReachable(reachable); }
    // One attempt of the initialisation chain (retry 0 for a fresh start); returns at once.
    virtual void initializeDevice(int retry, Completion done) { m_initialization.initialize(retry, std::move(done)); }
    // After a step: true when a new attempt was scheduled after a pause (the caller then stops its attempt).
    bool retryDeviceInitialization(bool success, int retry, Completion done)
    {
        return m_initialization.retry(success, retry, std::move(done));
    }
    // Posts "deviceDidFinishInitialization" and ends initialising.
    void postDeviceDidFinishInitialization() { m_initialization.postDeviceDidFinishInitialization(); }
    // Asks the light to show itself (POST "/velbrin/identify").
    void identify() { m_initialization.identify(); }
    void cancelHttpRequests() { m_transport.cancelHttpRequests(); }

    // The ICMP pinger of a light found by DNS-SD with a host name, started at construction; null otherwise.
    DevicePinger* pinger() const { return m_reachability.pinger(); }

signals:
    void nameChanged();
    void awaitingRestartChanged();
    void hiddenChanged();
    void currentAccessoryInfoChanged();
    void originalAccessoryInfoChanged();
    void originalLightValuesChanged();
    void currentLightValuesChanged();
    void batteryInfoChanged();
    void wifiInfoChanged();
    void originalLightSettingsChanged();
    void currentLightSettingsChanged();
    void initializingChanged();
    void reachableChanged();
    void changeNotTakenChanged();
    void powerOnChanged();
    void apiAccessDisabledChanged();
    void isPairingRemoteChanged();
    void isRemotePairedChanged();
    void isRemoteConnectedChanged();
    void pairingActionLocalizedStringChanged();
    void pairedStateLocalizedStringChanged();
    void connectedRemoteControlImageChanged();
    void remoteControlTooltipChanged();

public:
    // Linked controls copy a colour together with its scene into a linked light's working values as they are, which
    // no edit of a single value does; the key is theirs alone.
    class LinkedValuesKey final {
        friend class LinkedControls;
        LinkedValuesKey() = default;
    };
    LightValues* linkedWorkingValues(LinkedValuesKey /*key*/) { return m_documents.lightValues().working(); }

    // The tests' way in to the records themselves (RecordsKey, above).
    DocumentExchange& documents(const RecordsKey& /*key*/) { return m_documents; }

private:
    // The property paths' ends: observers read the records and connect to their change signals.
    LightValues* observedOriginalLightValues() const { return m_documents.lightValues().confirmed(); }
    LightValues* observedCurrentLightValues() const { return m_documents.lightValues().working(); }
    LightSettings* observedOriginalLightSettings() const { return m_documents.lightSettings().confirmed(); }
    LightSettings* observedCurrentLightSettings() const { return m_documents.lightSettings().working(); }
    AccessoryInfo* observedOriginalAccessoryInfo() const { return m_documents.accessoryInfo().confirmed(); }
    AccessoryInfo* observedCurrentAccessoryInfo() const { return m_documents.accessoryInfo().working(); }
    BatteryInfo* observedBatteryInfo() const { return m_documents.batteryInfo().confirmed(); }
    WifiInfo* observedWifiInfo() const { return m_wifiInfo.get(); }
    // Both public constructors end here; a light has at most one of service and USB device.
    LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService,
                std::shared_ptr<USBDevice> usbDevice, std::shared_ptr<const ProductTraits> traits, QObject* parent);
    bool isAttachedByUSB() const override { return usbDevice() != nullptr; }
    // Sets the flag and announces a change.
    void changeFlag(bool& flag, bool value, void (LightDevice::*changed)());

    DeviceManagement& m_manager;
    QString m_uid;
    LightCapabilities m_capabilities;
    LightNaming m_naming;
    LightTransport m_transport;
    LightValuesHold::Holds m_lightValuesHolds;
    bool m_sendingFirmware = false;
    bool m_awaitingRestart = false;
    ChangeDelivery m_changeDelivery;

    // The light as its document parts see it.
    LightDocumentHost m_documentHost;
    DocumentExchange m_documents;
    DocumentUploads m_uploads;
    QMetaObject::Connection m_lightIsOnConnection;
    std::unique_ptr<WifiInfo> m_wifiInfo;
    LightInitialization m_initialization;
    LightDeviceReachability m_reachability;

    LightEditor m_editor;
    // They observe the working records; declared last, so that they end before the records they watch.
    LinkedControls m_linkedControls;
    RemotePairing m_remotePairing;
};
