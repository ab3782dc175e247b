/*
 * Uploads the user's edits of a light's values, settings and display name, one document at a time,
 * until the copy the light confirmed matches the working copy. Each tick enters through
 * sendDataToDevicesIfNeeded, which picks the first differing document and calls its request
 * method; that encodes a snapshot, marks the slot as in flight and sends a PUT. The answer comes
 * back through the document's own handler into uploadAnswered, which confirms the snapshot or the
 * reply, leaves the edit for another try, or reverts it. The slots belong to the DocumentExchange,
 * so polls and uploads share the in-flight flags, poll times and back-off. Copies are replaced
 * through the host.
 */
#include "devices/light/DocumentUploads.h"

#include "devices/light/DocumentExchange.h"
#include "devices/light/ReplyHelpers.h"
#include "devices/light/SceneGenerator.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "foundation/requests/Utf8Text.h"
#include "platform/Clock.h"

#include <QPointer>

namespace {

// While the slot's working copy differs from what the light confirmed, it is sent whenever the back-off allows, and
// each try counts as the slot's poll; once the two agree, the back-off starts afresh. True while they differ.
template <typename T, typename Send> bool uploadWhileDiffering(DocumentSlot<T>& slot, Clock::TimePoint now, Send send)
{
    // An edit that is undone before it was sent ends here too: the copies agree again, so the
    // failures counted for it do not weigh on the next edit.
    if (!slot.differs()) {
        slot.backoff().reset();
        return false;
    }
    // The in-flight flag is not looked at here; the send callbacks lead to request methods that
    // return early while a request is out.
    if (!slot.backoff().isWaiting(now)) {
        send();
    }
    // The poll time moves on even while the back-off holds the send back, so a poll measured by
    // isPollDue only falls due a full interval after the last tick that found a difference.
    slot.setLastPollTime(now);
    return true;
}

} // namespace

DocumentUploads::DocumentUploads(DocumentUploadsHost& host, DocumentExchange& documents)
    : m_host(host), m_documents(documents)
{
}

// True means that the light is busy or that some document still differs, not that something was
// sent: an edit that waits for its back-off or for an outstanding reply also gives true.
bool DocumentUploads::sendDataToDevicesIfNeeded()
{
    // A busy light gets no uploads, and neither back-offs nor poll times are touched, so the edits
    // wait as they are.
    if (m_host.isBusy()) {
        return true;
    }
    const Clock::TimePoint now = m_host.clock().now();
    // The values go first, then the settings, then the name: each waits until the one before agrees with the light.
    // Held values wait for their holder alone.
    const bool valuesPending = !m_host.lightValuesHeld() && uploadWhileDiffering(m_documents.lightValues(), now,
                                                                                 [this] { requestSetLightValues({}); });
    // The short circuit keeps the order: while the values are pending, the settings are neither
    // compared nor sent, and their back-off and poll time stay untouched.
    if (valuesPending ||
        uploadWhileDiffering(m_documents.lightSettings(), now, [this] { requestSetLightSettings({}); })) {
        return true;
    }
    // Only the display name decides whether the accessory info is uploaded; a difference in
    // another field does not start a request.
    const AccessoryInfo* working = m_documents.accessoryInfo().working();
    if (!m_host.supportsSetAccessoryInfo() || !working ||
        working->hasSameDisplayName(m_documents.accessoryInfo().confirmed())) {
        m_documents.accessoryInfo().backoff().reset();
        return false;
    }
    // The in-flight flag is checked here because requestSetAccessoryInfo, unlike the other two
    // request methods, does not check it itself.
    if (!m_documents.accessoryInfo().inFlight() && !m_documents.accessoryInfo().backoff().isWaiting(now)) {
        requestSetAccessoryInfo({});
    }
    m_documents.accessoryInfo().setLastPollTime(now);
    return true;
}

// Hands the request to the connection with a handler that gets the decoded reply. False means it
// was not sent, for want of a connection or because the connection refused it; the flag is then
// clear again, and running the completion is left to the caller.
template <typename T, typename Handler>
bool DocumentUploads::sendUpload(DocumentSlot<T>& slot, const std::shared_ptr<DeviceRequest>& request, Handler handler)
{
    // Set before the send, because the handler may run inside it and clears the flag; set
    // afterwards, the flag would stay on with no reply left to clear it and block the document.
    slot.setInFlight(true);
    RequestSendable* connection = m_host.deviceConnection();
    const bool sent =
        connection != nullptr && ReplyHelpers::sendDecoding<T>(*connection, m_host.decodingOptions(),
                                                               m_host.replyContext(), request, std::move(handler));
    if (!sent) {
        slot.setInFlight(false);
    }
    return sent;
}

// Decides what an answer, or the lack of one, means for the edit. Status 400 reverts it at once;
// status 200 with a true result from accept ends the upload; anything else is a failure, which
// leaves the edit in place until recordFailure returns true. Then it is reverted, except that an
// unanswered upload marked as kept goes on being tried.
template <typename T>
void DocumentUploads::uploadAnswered(DocumentSlot<T>& slot, const std::optional<HttpResponse>& response,
                                     const std::optional<TransportError>& error, const QString& document,
                                     Unanswered unanswered, const std::function<void()>& revert,
                                     const std::function<bool()>& accept)
{
    // Any HTTP answer, even an error status, shows that the light is answering, so it is recorded
    // before the status is judged.
    if (response) {
        m_host.recordDelivery(ChangeDelivery::Event::answered);
    }
    // A 400 refuses the content itself, and the same body would be refused again, so no further
    // tries are spent on it.
    if (ReplyHelpers::hasStatus(response, 400)) {
        slot.backoff().reset();
        revert();
        return;
    }
    // The order matters: accept replaces the confirmed copy, so it may run only after a 200. When
    // it returns false, the 200 counts as a failure like any other, and the log then reads "last
    // status 200".
    if (!ReplyHelpers::hasStatus(response, 200) || !accept()) {
        // Without an answer the failure counts only while the light still answers pings: the requests of a light
        // that went away are cancelled, and its edit waits for it.
        const bool counts = response.has_value() || !m_host.isBusy();
        if (!slot.backoff().recordFailure(m_host.clock().now(), counts)) {
            return;
        }
        const QString last = response ? QStringLiteral("last status %1").arg(response->statusCode)
                                      : QStringLiteral("last error %1").arg(error ? error->text() : QString());
        const bool marked = !response && m_host.recordDelivery(ChangeDelivery::Event::uploadUnanswered);
        // Returns without resetting the back-off or reverting, so the edit stays different and
        // later ticks send it again. An answered failure, say a 500, does not come this way even
        // for a kept document: it is dropped below.
        if (!response && unanswered == Unanswered::kept) {
            // Said once, when the light is first found not to take changes; the tries go on meanwhile.
            if (marked) {
                LD_LOG(
                    Error, Network,
                    QStringLiteral("%1 did not take the %2 %3 times in a row (%4), it is sent again until it answers")
                        .arg(m_host.description(), document, QString::number(UploadBackoff::maxFailures), last));
            }
            return;
        }
        LD_LOG(Error, Network,
               QStringLiteral("%1 did not take the %2 %3 times in a row (%4), the change is dropped")
                   .arg(m_host.description(), document, QString::number(UploadBackoff::maxFailures), last));
        // With the back-off cleared, the next edit starts with a fresh count instead of inheriting
        // the failures of the dropped one.
        slot.backoff().reset();
        revert();
        return;
    }
    slot.backoff().reset();
}

void DocumentUploads::requestSetLightValues(Completion completionHandler)
{
    if (m_documents.lightValues().inFlight()) {
        ReplyHelpers::complete(completionHandler);
        return;
    }
    // Set before the body exists, because a script scene is rendered through a callback and a
    // second call in the meantime must not start another upload. Each way out that sends nothing
    // therefore has to clear it.
    m_documents.lightValues().setInFlight(true);
    const LightValues* working = m_documents.lightValues().working();
    // The working accessory info is required because uploadScriptScene reads the LED count from it
    // without a further check.
    if (m_host.useJavascriptScenes() && m_documents.accessoryInfo().working() && working && working->scene()) {
        uploadScriptScene(std::move(completionHandler));
        return;
    }
    // Without a working copy there is no body and hence no request, so this case ends in the same
    // early exit as a failed encoding.
    const std::optional<QByteArray> body = working ? working->encodeRequest() : std::nullopt;
    const std::shared_ptr<DeviceRequest> request =
        body ? m_host.createRequest(RequestMethod::put, RequestUrl::lights, *body) : nullptr;
    if (!request) {
        m_documents.lightValues().setInFlight(false);
        ReplyHelpers::complete(completionHandler);
        return;
    }
    request->setDeflated(false);
    sendLightValues(request, false, std::move(completionHandler));
}

// Has the scene's script render the request body and sends it from the generator's callback. The
// caller has set the in-flight flag and made sure that the working values, their scene and the
// working accessory info exist.
void DocumentUploads::uploadScriptScene(Completion completionHandler)
{
    LightValues& values = *m_documents.lightValues().working();
    LightScene& scene = *values.scene();
    const LightValues* confirmed = m_documents.lightValues().confirmed();
    SceneGenerator::SceneRequestInfo info;
    info.identifier = scene.id();
    info.sceneName = scene.name();
    info.ledCount = m_documents.accessoryInfo().working()->ledCount();
    info.lightOn = values.lightIsOn();
    // The three "only" flags compare with the confirmed values. Without a confirmed copy all three
    // are false, so the upload counts as a full scene.
    info.toggleOnly = confirmed && values.isEqual(*confirmed, true, false, false);
    info.brightness = values.brightness();
    info.brightnessOnly = confirmed && values.isEqual(*confirmed, false, true, false);
    info.sceneNameOnly = confirmed && values.isEqual(*confirmed, false, false, true);
    const bool fullScene = !info.toggleOnly && !info.brightnessOnly && !info.sceneNameOnly;

    // A classic scene has no script to render it; a script that is not loaded cannot either. The difference
    // stays, so a later tick tries again once the script is there.
    SceneGenerator* generator = m_host.sceneGenerator();
    const std::optional<QString> script = scene.isLegacyScene() ? std::nullopt : sceneID(*scene.sceneParameters());
    if (!generator || !script || !generator->sceneScriptIdentifiers().contains(*script)) {
        // The flag was set by requestSetLightValues; left on, it would turn away the later try.
        m_documents.lightValues().setInFlight(false);
        ReplyHelpers::complete(completionHandler);
        return;
    }
    info.parameters = scene.sceneParametersForJavascript();

    // The callback uses this object, so it first checks that the host's reply context is still
    // alive. If it is gone, nothing is touched and the completion is not run.
    QPointer<QObject> context(&m_host.replyContext());
    generator->generateSceneRequest(*script, info,
                                    [this, context, fullScene, completionHandler = std::move(completionHandler)](
                                        const std::optional<QByteArray>& body) {
                                        if (!context) {
                                            return;
                                        }
                                        const std::shared_ptr<DeviceRequest> request =
                                            body ? m_host.createRequest(RequestMethod::put, RequestUrl::lights, *body)
                                                 : nullptr;
                                        if (!request) {
                                            m_documents.lightValues().setInFlight(false);
                                            ReplyHelpers::complete(completionHandler);
                                            return;
                                        }
                                        request->setDeflated(fullScene);
                                        // Where the host switches script scenes fast, this report
                                        // is left out, yet sendLightValues still reports
                                        // didUploadScene for a full scene, so listeners can get
                                        // the end without a start.
                                        if (fullScene && !m_host.fastSwitchesJavascriptScenes()) {
                                            m_host.report(DeviceEvent::willUploadScene);
                                        }
                                        sendLightValues(request, fullScene, completionHandler);
                                    });
}

void DocumentUploads::sendLightValues(const std::shared_ptr<DeviceRequest>& request, bool fullScene,
                                      Completion completionHandler)
{
    // The working copy can be edited while the request is out, so the answer is judged against
    // this snapshot. If brightness 70 was sent and the user has moved on to 90, 70 is confirmed
    // and 90 still differs and goes out next.
    std::shared_ptr<const LightValues> sentCopy(ReplyHelpers::copyOf(m_documents.lightValues().working()));
    // A connection that does not take the request may or may not have called the reply handler already.
    const auto handled = std::make_shared<bool>(false);
    const bool sent = sendUpload(m_documents.lightValues(), request,
                                 [this, sentCopy, fullScene, completionHandler, handled](
                                     std::unique_ptr<LightValues> reply, const std::optional<HttpResponse>& response,
                                     const std::optional<TransportError>& error) {
                                     *handled = true;
                                     // Without a reply there is nothing to confirm when nothing was there to send
                                     // either.
                                     const bool answered = reply || sentCopy;
                                     if (answered) {
                                         // Runs while the in-flight flag is still set, so a
                                         // listener that asks for another upload from within these
                                         // change reports gets its completion at once and nothing
                                         // is sent; the difference waits for a later tick.
                                         lightValuesUploaded(std::move(reply), response, error, sentCopy.get());
                                     }
                                     m_documents.lightValues().setInFlight(false);
                                     ReplyHelpers::complete(completionHandler);
                                     if (answered && fullScene) {
                                         m_host.report(DeviceEvent::didUploadScene);
                                     }
                                 });
    // If the handler has already run, it has also run the completion and made the scene report;
    // going on would do both twice.
    if (sent || *handled) {
        return;
    }
    ReplyHelpers::complete(completionHandler);
    // A full scene was announced as uploading before the send; its end is announced as well, or whoever waits for
    // it (the light's row, the scene editor) would wait for good.
    if (fullScene) {
        m_host.report(DeviceEvent::didUploadScene);
    }
}

// Needs a reply or a sent copy, since accept copies the sent values when no reply was decoded; the
// handler in sendLightValues checks this before calling.
void DocumentUploads::lightValuesUploaded(std::unique_ptr<LightValues> reply,
                                          const std::optional<HttpResponse>& response,
                                          const std::optional<TransportError>& error, const LightValues* sentCopy)
{
    uploadAnswered(
        m_documents.lightValues(), response, error, QStringLiteral("light values"), Unanswered::dropped,
        [this] { revertLightValues(); },
        [this, &reply, sentCopy] {
            std::unique_ptr<LightValues> confirmed = reply ? std::move(reply) : sentCopy->copy();
            // Example: 40 is confirmed, 70 was sent and the light replies 40. The confirmed copy
            // becomes 70, so it equals the working copy and the upload ends. The settings treat
            // the same reply as a failure.
            if (m_documents.lightValues().isConfirmed(*confirmed)) {
                // The light kept its state: what was sent counts as confirmed, so the edit is not sent
                // again.
                m_host.setOriginalLightValues(ReplyHelpers::copyOf(sentCopy));
                return true;
            }
            // Asked before the reply is moved into the confirmed copy. If the user edited on
            // during the upload, the reply no longer matches the working copy and only the change
            // report below is made.
            if (m_documents.lightValues().isWorking(*confirmed)) {
                m_host.report(DeviceEvent::deviceConfigurationWillChange);
            }
            m_host.setOriginalLightValues(std::move(confirmed));
            m_host.report(DeviceEvent::deviceConfigurationDidChange);
            return true;
        });
}

// Goes through the host's setter so that the change is announced. Edits made while the refused
// upload was out are lost with it, and without a confirmed copy the host is handed null.
void DocumentUploads::revertLightValues()
{
    m_host.setCurrentLightValues(m_documents.lightValues().confirmedCopy());
}

void DocumentUploads::requestSetLightSettings(Completion completionHandler)
{
    if (m_documents.lightSettings().inFlight() || !m_documents.lightSettings().working()) {
        ReplyHelpers::complete(completionHandler);
        return;
    }
    // The body is encoded from the same snapshot that the reply is later compared with, so edits
    // made during the upload cannot be taken for confirmed ones.
    std::shared_ptr<const LightSettings> sentCopy(m_documents.lightSettings().working()->copy());
    const std::optional<QByteArray> body = sentCopy->encodeRequest(m_host.encodingOptions());
    const std::shared_ptr<DeviceRequest> request =
        body ? m_host.createRequest(RequestMethod::put, RequestUrl::lightsSettings, *body) : nullptr;
    if (!request) {
        ReplyHelpers::complete(completionHandler);
        return;
    }
    LD_LOG(Debug, Network,
           QStringLiteral("send %1 %2 %3")
               .arg(rawValue(request->method()), request->url().path(), utf8Text(*body).value_or(QString())));
    const bool sent = sendUpload(m_documents.lightSettings(), request,
                                 [this, sentCopy, completionHandler](std::unique_ptr<LightSettings> reply,
                                                                     const std::optional<HttpResponse>& response,
                                                                     const std::optional<TransportError>& error) {
                                     lightSettingsUploaded(std::move(reply), response, error, *sentCopy);
                                     ReplyHelpers::complete(completionHandler);
                                 });
    if (!sent) {
        ReplyHelpers::complete(completionHandler);
    }
}

void DocumentUploads::lightSettingsUploaded(std::unique_ptr<LightSettings> reply,
                                            const std::optional<HttpResponse>& response,
                                            const std::optional<TransportError>& error, const LightSettings& sentCopy)
{
    // Cleared before the answer is worked through, so a listener reacting to the replaced settings
    // can already start the next upload; the light values clear their flag only afterwards.
    m_documents.lightSettings().setInFlight(false);
    uploadAnswered(
        m_documents.lightSettings(), response, error, QStringLiteral("settings"), Unanswered::dropped,
        [this] { revertLightSettings(); },
        [this, &reply, &sentCopy] {
            // A 200 whose body gave no settings counts as taking what was sent.
            std::unique_ptr<LightSettings> confirmed = reply ? std::move(reply) : sentCopy.copy();
            // The light answered with its old settings: it did not take the change. It is sent again,
            // but not for ever.
            if (m_documents.lightSettings().isConfirmed(*confirmed)) {
                return false;
            }
            // Worked out before the move empties the reply, but reported only after the new copy
            // is in place, so listeners find the confirmed settings up to date.
            const bool workingConfirmed = m_documents.lightSettings().isWorking(*confirmed);
            m_host.setOriginalLightSettings(std::move(confirmed));
            if (workingConfirmed) {
                m_host.report(DeviceEvent::deviceSettingsDidChange);
            }
            return true;
        });
}

void DocumentUploads::revertLightSettings()
{
    m_host.setCurrentLightSettings(m_documents.lightSettings().confirmedCopy());
}

// Sends directly instead of through sendUpload because the reply body is not decoded: the status
// alone decides. It therefore keeps the in-flight flag and guards the reply context itself.
void DocumentUploads::requestSetAccessoryInfo(Completion completionHandler)
{
    if (!m_documents.accessoryInfo().working()) {
        ReplyHelpers::complete(completionHandler);
        return;
    }
    std::shared_ptr<const AccessoryInfo> sentCopy(m_documents.accessoryInfo().working()->copy());
    const std::shared_ptr<DeviceRequest> request =
        m_host.createRequest(RequestMethod::put, RequestUrl::accessoryInfo, sentCopy->encodeRequest());
    RequestSendable* connection = m_host.deviceConnection();
    if (!request || connection == nullptr) {
        ReplyHelpers::complete(completionHandler);
        return;
    }
    m_documents.accessoryInfo().setInFlight(true);
    QPointer<QObject> context(&m_host.replyContext());
    const bool sent = connection->sendRequest(
        request, [this, context, sentCopy, completionHandler](const std::optional<QByteArray>&,
                                                              const std::optional<HttpResponse>& response,
                                                              const std::optional<TransportError>& error) {
            if (context) {
                accessoryInfoUploaded(response, error, *sentCopy);
                ReplyHelpers::complete(completionHandler);
            }
        });
    if (!sent) {
        m_documents.accessoryInfo().setInFlight(false);
        ReplyHelpers::complete(completionHandler);
    }
}

void DocumentUploads::accessoryInfoUploaded(const std::optional<HttpResponse>& response,
                                            const std::optional<TransportError>& error, const AccessoryInfo& sentCopy)
{
    m_documents.accessoryInfo().setInFlight(false);
    uploadAnswered(
        m_documents.accessoryInfo(), response, error, QStringLiteral("display name"), Unanswered::kept,
        [this] { revertDisplayName(); },
        [this, &sentCopy] {
            // The whole snapshot becomes the confirmed record, not just the name. If the name was
            // changed again meanwhile, it differs from the snapshot and is sent on a later tick.
            m_host.setOriginalAccessoryInfo(sentCopy.copy());
            return true;
        });
}

void DocumentUploads::revertDisplayName()
{
    // Only a name the light took is confirmed; a refused one goes back to the light's own.
    if (AccessoryInfo* working = m_documents.accessoryInfo().working()) {
        const AccessoryInfo* confirmed = m_documents.accessoryInfo().confirmed();
        // Changes the working record in place and leaves its other fields alone. No setter of the
        // host is involved, so adoptDisplayName has to be called for the host to take up the name;
        // without a confirmed record the name is cleared.
        working->setDisplayName(confirmed ? confirmed->displayName() : std::nullopt);
        m_host.adoptDisplayName();
    }
}
