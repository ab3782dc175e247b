#pragma once

#include "devices/light/ChangeDelivery.h"
#include "devices/light/DeviceEvent.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/requests/DeviceRequest.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class Clock;
class QObject;
class RequestSendable;
class SceneGenerator;

// What DocumentUploads needs of the light whose edits it uploads: its clock, whether it may upload, what it
// supports, its requests and connection, the setters that replace (and announce) its confirmed copies, and its
// manager. The light plays it; tests play it without a light.
class DocumentUploadsHost {
public:
    DocumentUploadsHost() = default;
    virtual ~DocumentUploadsHost() = default;
    DocumentUploadsHost(const DocumentUploadsHost&) = delete;
    DocumentUploadsHost& operator=(const DocumentUploadsHost&) = delete;
    DocumentUploadsHost(DocumentUploadsHost&&) = delete;
    DocumentUploadsHost& operator=(DocumentUploadsHost&&) = delete;

    // Replies and rendered scenes are dropped once it is gone.
    virtual QObject& replyContext() = 0;
    virtual Clock& clock() const = 0;
    // Initialising, not answering, hidden or receiving a firmware image.
    virtual bool isBusy() const = 0;
    // The light values are held (LightValuesHold): they wait, and the other documents do not wait for them.
    virtual bool lightValuesHeld() const = 0;
    virtual bool supportsSetAccessoryInfo() const = 0;
    virtual bool useJavascriptScenes() const = 0;
    virtual bool fastSwitchesJavascriptScenes() const = 0;
    // The renderer of script scenes; null until one is installed.
    virtual SceneGenerator* sceneGenerator() = 0;
    // For log lines.
    virtual QString description() const = 0;

    // Nothing (logged) when no request can be made.
    virtual std::shared_ptr<DeviceRequest> createRequest(RequestMethod method, RequestUrl path,
                                                         const QByteArray& body) const = 0;
    virtual RequestSendable* deviceConnection() = 0;
    virtual DecodingOptions decodingOptions() const = 0;
    virtual EncodingOptions encodingOptions() const = 0;

    virtual void setOriginalLightValues(std::unique_ptr<LightValues> values) = 0;
    virtual void setCurrentLightValues(std::unique_ptr<LightValues> values) = 0;
    virtual void setOriginalLightSettings(std::unique_ptr<LightSettings> settings) = 0;
    virtual void setCurrentLightSettings(std::unique_ptr<LightSettings> settings) = 0;
    virtual void setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo) = 0;
    // Takes over the display name of the working accessory info, where the light lets the user set it.
    virtual void adoptDisplayName() = 0;

    virtual void report(DeviceEvent event) = 0;
    // What the light's answers tell of whether it takes changes; true when that changed.
    virtual bool recordDelivery(ChangeDelivery::Event event) = 0;
};
