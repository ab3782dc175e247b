#pragma once

#include "devices/firmware/FirmwareUpdateDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class FirmwareUpdate;

// The steps of one firmware update of a light, as the sheet that runs it shows them, without the sheet. The light
// does the work (FirmwareUpdater); this starts it, hands on the data requests and the execute request when the light
// is ready for them, and counts the pieces the light took.
//
// Steps: confirm -> (begin, the prepare request sent) preparing -> (prepared) uploading -> (last piece taken)
// restarting -> (the light back with the new build) success; a failure the light reports at any step before the end,
// or the light object going away while the update is under way, -> failed. success and failed are final. A begin the
// light cannot take (it has no address) stays on confirm and says so once: the image went with the refused request.
class FirmwareUpdateSteps final : public QObject, public FirmwareUpdateDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirmwareUpdateSteps)

public:
    enum class Step { confirm, preparing, uploading, restarting, success, failed };
    enum class Event { begin, prepared, uploaded, succeeded, failed, lightGone };
    // The step an event leads to; none where the event changes nothing.
    static std::optional<Step> next(Step step, Event event);

    // The pieces' count opens this far ahead, so that a bar shows at once that the upload has begun.
    static constexpr int openingProgress = 2;

    FirmwareUpdateSteps(LightDevice& light, std::unique_ptr<FirmwareUpdate> firmwareUpdate, QObject* parent = nullptr);
    ~FirmwareUpdateSteps() override;

    Step step() const { return m_step; }
    // Preparing, uploading or restarting: leaving now would leave the light's update without anyone to drive it.
    bool isUnderWay() const;
    // The light, while its object lives.
    LightDevice* light() const;
    // The image, until it goes to the light with the prepare request.
    const FirmwareUpdate* firmwareUpdate() const { return m_firmwareUpdate.get(); }
    // The pieces the light took, plus the head start, never past the count; and the count of data requests.
    int uploadProgress() const { return m_uploadProgress; }
    int uploadCount() const { return m_uploadCount; }
    // The updated light's name and the version it now runs (the image's while the light reports none), once the
    // update succeeded.
    const QString& updatedName() const { return m_updatedName; }
    const QString& updatedVersion() const { return m_updatedVersion; }

    // Sends the prepare request; once only.
    void begin();

    void firmwareUpdatePrepared() override;
    void firmwareDataUploaded() override;
    void firmwareUpdateFailed(const std::optional<TransportError>& error) override;
    void firmwareUpdateSucceeded(LightDevice& light) override;
    void firmwareUpdateDidExecute() override;
    bool firmwareDataRequestSent() override;

signals:
    // Emitted after the step changed.
    void stepChanged(FirmwareUpdateSteps::Step step);
    // The count of data requests is known, just before the upload step: a bar set up now is drawn once, with it.
    void uploadBegins();
    void uploadProgressed();
    // The light could not take the prepare request.
    void beginRefused();

private:
    void handle(Event event);

    QPointer<LightDevice> m_light;
    std::unique_ptr<FirmwareUpdate> m_firmwareUpdate;
    // The version of the image sent, for the success text.
    QString m_sentVersion;
    Step m_step = Step::confirm;
    int m_uploadProgress = 0;
    int m_uploadCount = 0;
    QString m_updatedName;
    QString m_updatedVersion;
};
