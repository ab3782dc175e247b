/*
 * Drives one firmware update as a small state machine: a pure transition function picks the next
 * step, and a single handler stores it and signals the change. Calls from the updater arrive as
 * delegate callbacks, which become events and, where the light is ready for more, trigger the next
 * request. Where a callback both moves the step and sends a request, the step moves first. The
 * light is held weakly, so callbacks check that it still exists before using it.
 */
#include "ui/firmware/FirmwareUpdateSteps.h"

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdater.h"
#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/logging/Logger.h"

#include <algorithm>

namespace {

using Step = FirmwareUpdateSteps::Step;
using Event = FirmwareUpdateSteps::Event;

void logError(const QString& function, const QString& message)
{
    public_os_log(LogCategory::General, LogLevel::Error, function + QLatin1Char(' ') + message);
}

} // namespace

std::optional<Step> FirmwareUpdateSteps::next(Step step, Event event)
{
    switch (step) {
    case Step::confirm:
        // A begin without a light fails at once; the light cannot have gone from an update it never began.
        if (event == Event::begin) {
            return Step::preparing;
        }
        return event == Event::failed ? std::optional(Step::failed) : std::nullopt;
    case Step::preparing:
    case Step::uploading:
    case Step::restarting:
        if (event == Event::failed || event == Event::lightGone) {
            return Step::failed;
        }
        // Each forward event counts only from its own step: uploaded while still preparing yields
        // none, so no step can be skipped.
        if (step == Step::preparing && event == Event::prepared) {
            return Step::uploading;
        }
        if (step == Step::uploading && event == Event::uploaded) {
            return Step::restarting;
        }
        if (step == Step::restarting && event == Event::succeeded) {
            return Step::success;
        }
        return std::nullopt;
    case Step::success:
    case Step::failed:
        break;
    }
    return std::nullopt;
}

// The image must not be null, since its version is read here; that copy outlives the image, which
// begin() hands away.
FirmwareUpdateSteps::FirmwareUpdateSteps(LightDevice& light, std::unique_ptr<FirmwareUpdate> firmwareUpdate,
                                         QObject* parent)
    : QObject(parent), m_light(&light), m_firmwareUpdate(std::move(firmwareUpdate)),
      m_sentVersion(m_firmwareUpdate->displayVersion())
{
    // A light object that goes away takes its updater along: nothing would ever end the update.
    connect(&light, &QObject::destroyed, this, [this] {
        // Qt clears the QPointer before destroyed is emitted, so slots reached from here already
        // get null from light().
        if (isUnderWay()) {
            logError(QStringLiteral("firmwareUpdateFailed(error:)"), QStringLiteral("nuller is no LightDevice"));
            handle(Event::lightGone);
        }
    });
}

// Defined here because the header only forward-declares FirmwareUpdate, and unique_ptr needs the
// complete type to delete it.
FirmwareUpdateSteps::~FirmwareUpdateSteps() = default;

LightDevice* FirmwareUpdateSteps::light() const
{
    return m_light;
}

bool FirmwareUpdateSteps::isUnderWay() const
{
    return m_step == Step::preparing || m_step == Step::uploading || m_step == Step::restarting;
}

void FirmwareUpdateSteps::handle(Event event)
{
    const std::optional<Step> step = next(m_step, event);
    // Late or repeated events end here without a signal, so a second failure cannot announce the
    // failed step twice.
    if (!step) {
        return;
    }
    m_step = *step;
    emit stepChanged(m_step);
}

void FirmwareUpdateSteps::begin()
{
    if (!m_light) {
        logError(QStringLiteral("beginUpdate(_:)"), QStringLiteral("representedObject is not a LightDevice"));
        firmwareUpdateFailed(std::nullopt);
        return;
    }
    // The image was handed over by an earlier call, so a repeated begin does nothing.
    if (!m_firmwareUpdate) {
        return;
    }
    FirmwareUpdater& updater = FirmwareUpdater::forLight(*m_light);
    updater.setFirmwareDelegate(this);
    if (!updater.requestPrepareFirmwareUpdate(std::move(m_firmwareUpdate))) {
        emit beginRefused();
        return;
    }
    // Reached only once the request is accepted, which is what keeps a refused begin on confirm.
    handle(Event::begin);
}

void FirmwareUpdateSteps::firmwareUpdatePrepared()
{
    if (!m_light) {
        handle(Event::prepared);
        return;
    }
    FirmwareUpdater& updater = FirmwareUpdater::forLight(*m_light);
    // The image now belongs to the updater, so the requests are built from there; a missing image
    // or base URL gives an empty list.
    FirmwareUpdate* update = updater.firmwareUpdate();
    const std::optional<QString> baseURL = m_light->baseURL();
    const FirmwareUpdater::Requests requests =
        update != nullptr && baseURL ? update->buildRequests(*baseURL) : FirmwareUpdater::Requests();
    if (requests.isEmpty()) {
        // Nothing to send would leave the light held out of the update cycle, waiting for pieces that never come.
        logError(QStringLiteral("firmwareUpdatePrepared()"),
                 QStringLiteral("no data requests for %1").arg(m_light->description()));
        updater.cancelFirmwareUpdate();
        firmwareUpdateFailed(std::nullopt);
        return;
    }
    m_uploadCount = static_cast<int>(requests.size());
    // With 10 requests the count opens at 2; with a single one it opens at 1.
    m_uploadProgress = std::min(openingProgress, m_uploadCount);
    emit uploadBegins();
    // Move to uploading before sending: an uploaded event that arrived while still preparing would
    // be dropped.
    handle(Event::prepared);
    updater.requestUploadFirmwareData(requests, 0);
}

bool FirmwareUpdateSteps::firmwareDataRequestSent()
{
    // The head start means the count runs out before the last pieces: the progress stays full rather than past its
    // end.
    m_uploadProgress = std::min(m_uploadProgress + 1, m_uploadCount);
    emit uploadProgressed();
    return true;
}

void FirmwareUpdateSteps::firmwareDataUploaded()
{
    if (!m_light) {
        return;
    }
    handle(Event::uploaded);
    FirmwareUpdater::forLight(*m_light).requestExecuteFirmwareUpdate();
}

// The step stays at restarting until success or failure is reported.
void FirmwareUpdateSteps::firmwareUpdateDidExecute() {}

void FirmwareUpdateSteps::firmwareUpdateSucceeded(LightDevice& light)
{
    const AccessoryInfo* info = light.currentAccessoryInfo();
    // Name and version are stored before the event, because stepChanged listeners read them at
    // once.
    m_updatedName = light.name();
    m_updatedVersion = info != nullptr ? info->firmwareDisplayVersion() : m_sentVersion;
    handle(Event::succeeded);
}

// Also called by begin() and firmwareUpdatePrepared() without an error, for failures found on this
// side.
void FirmwareUpdateSteps::firmwareUpdateFailed(const std::optional<TransportError>& error)
{
    const QString function = QStringLiteral("firmwareUpdateFailed(error:)");
    if (error) {
        logError(function, QStringLiteral("undelaying error: %1").arg(error->text()));
    }
    if (!m_light) {
        logError(function, QStringLiteral("nuller is no LightDevice"));
    }
    handle(Event::failed);
}
