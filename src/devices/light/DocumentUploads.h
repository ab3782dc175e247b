#pragma once

#include "devices/light/DocumentSlot.h"
#include "devices/light/DocumentUploadsHost.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/HttpResponse.h"
#include "foundation/requests/TransportError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DocumentExchange;

// The uploads of a light's working copies: the first pending difference (light values, then settings, then the
// display name) goes out, and the reply confirms it, puts the working copy back or counts a refusal. Held light values
// (LightValuesHold) are no pending difference: they wait, and the settings and the name go meanwhile.
//
// An upload that keeps failing is resent with a growing pause; after UploadBackoff::maxFailures failures in a row the
// working copy falls back to the confirmed one and the light logs it once, so an edit the light does not take is
// neither resent for ever nor shown as taken. A failure is a refusal (any answer but 200 and 400; for the settings
// also a 200 that leaves them unchanged) or a failed transport (refused, reset, timed out, on whichever connection)
// while the light still answers pings: a light that answers pings but takes no connection is not about to take the
// edit either, and it is marked as not taking changes until it answers again (ChangeDelivery). The one edit kept
// then is a display name: the name the person typed is what the light and the program show it as, so it stays and
// goes out again until the light takes it or refuses it with an answer. A light that went away meanwhile is only
// waited for, and gets the edit once it is back. Replies hold the host's reply context weakly.
//
// Main thread only.
class DocumentUploads final {
public:
    using Completion = std::function<void()>;

    // The host and the exchange, whose document slots are uploaded, outlive the uploads.
    DocumentUploads(DocumentUploadsHost& host, DocumentExchange& documents);
    DocumentUploads(const DocumentUploads&) = delete;
    DocumentUploads& operator=(const DocumentUploads&) = delete;

    // See LightDevice for these.
    bool sendDataToDevicesIfNeeded();
    void requestSetLightValues(Completion completionHandler);
    void requestSetLightSettings(Completion completionHandler);
    void requestSetAccessoryInfo(Completion completionHandler);
    // Puts back the light's own display name: for a name the light refused, or one made while the lights were not
    // controlled.
    void revertDisplayName();

private:
    // Sends an upload and marks the document in flight until the reply; false (and no longer in flight) when the
    // connection did not take it.
    template <typename T, typename Handler>
    bool sendUpload(DocumentSlot<T>& slot, const std::shared_ptr<DeviceRequest>& request, Handler handler);
    // What becomes of an edit given up after failures that had no answer from the light.
    enum class Unanswered {
        // It is dropped like a refused one.
        dropped,
        // It stays and goes out again with the pauses, until the light takes or refuses it.
        kept,
    };
    // The common end of the uploads: a 400 puts the working copy back at once, a failure counts towards giving the
    // edit up, and a 200 is handed to accept, which answers false when the light did not take the change after all.
    // Failures without an answer mark the light as not taking changes once they give the edit up.
    template <typename T>
    void uploadAnswered(DocumentSlot<T>& slot, const std::optional<HttpResponse>& response,
                        const std::optional<TransportError>& error, const QString& document, Unanswered unanswered,
                        const std::function<void()>& revert, const std::function<bool()>& accept);

    // Has the scene generator render a script scene, then uploads it.
    void uploadScriptScene(Completion completionHandler);
    // Sends a light-values upload whose request is ready, keeping a copy of what went out.
    void sendLightValues(const std::shared_ptr<DeviceRequest>& request, bool fullScene, Completion completionHandler);
    void lightValuesUploaded(std::unique_ptr<LightValues> reply, const std::optional<HttpResponse>& response,
                             const std::optional<TransportError>& error, const LightValues* sentCopy);
    void lightSettingsUploaded(std::unique_ptr<LightSettings> reply, const std::optional<HttpResponse>& response,
                               const std::optional<TransportError>& error, const LightSettings& sentCopy);
    void accessoryInfoUploaded(const std::optional<HttpResponse>& response, const std::optional<TransportError>& error,
                               const AccessoryInfo& sentCopy);
    // Puts the working light values or settings back to the confirmed ones.
    void revertLightValues();
    void revertLightSettings();

    DocumentUploadsHost& m_host;
    DocumentExchange& m_documents;
};
