#pragma once

#include "devices/firmware/FirmwareUpdateDelegate.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ConfirmUpdateViewController;
class FirmwareUpdate;
class FirmwareUpdateDetailViewController;
class LightDevice;
class QProgressBar;
class QStackedWidget;
class QTimer;

// The sheet over a light's settings window that runs one firmware update: it asks first, then follows the light's
// updater through its steps and says how it ended. The light does the work (FirmwareUpdater); the sheet starts it,
// hands on the data requests and the execute request when the light is ready for them, and shows where it stands.
//
// Steps: confirm -> (Update, the prepare request sent) preparing -> (prepared) uploading -> (last piece taken)
// restarting -> (the light back with the new build) success; any failure the light reports, at any step, -> failed.
// Cancel on the confirm step leaves without contacting the light. While the light prepares, takes the image or
// restarts, the sheet cannot be closed: walking away would leave the light's update without anyone to drive it.
// Closing the failed step closes the settings window too, through its normal close, so the window's teardown gives
// the light back to the update cycle.
class FirmwareUpdateViewController final : public QDialog, public FirmwareUpdateDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirmwareUpdateViewController)

public:
    enum class Step { confirm, preparing, uploading, restarting, success, failed };
    // Where the image comes from: the program's own image for the light, or a file the user chose, whose name the
    // confirm step shows.
    enum class ImageOrigin { shipped, chosenFile };

    // The parent is the settings window the sheet covers.
    FirmwareUpdateViewController(LightDevice& light, std::unique_ptr<FirmwareUpdate> firmwareUpdate, ImageOrigin origin,
                                 QWidget* parent = nullptr);
    ~FirmwareUpdateViewController() override;

    Step step() const { return m_step; }
    FirmwareUpdateDetailViewController* stepView(Step step) const;
    ConfirmUpdateViewController* confirmStep() const { return m_confirm; }
    // The upload's bar: from 0 to the number of data requests.
    QProgressBar* progressBar() const;
    // Shows the step, with its text where that names only the light.
    void showStep(Step step);

    // Sends the prepare request. The light being unable to take it leaves the confirm step, with Update disabled.
    void beginUpdate();
    // Ends the sheet; from the failed step the settings window closes as well.
    void closeSheet();

    // Escape and the window's close button: only on a step that can be left.
    void reject() override;

    void firmwareUpdatePrepared() override;
    void firmwareDataUploaded() override;
    void firmwareUpdateFailed(const std::optional<TransportError>& error) override;
    void firmwareUpdateSucceeded(LightDevice& light) override;
    void firmwareUpdateDidExecute() override;
    bool firmwareDataRequestSent() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool isUnderWay() const;
    // The text of a step that names only the light, set as the step shows; nothing for the others, whose texts
    // come with what they report.
    std::optional<QString> nameText(Step step) const;
    void setText(Step step, const QString& text);

    QPointer<LightDevice> m_light;
    std::unique_ptr<FirmwareUpdate> m_firmwareUpdate;
    // The version of the image sent, for the success text.
    QString m_sentVersion;
    Step m_step = Step::confirm;
    // The pieces the light took, plus the bar's head start; the bar shows it at its own pace.
    int m_uploadProgress = 0;
    QTimer* m_barRefresh;
    QStackedWidget* m_steps;
    ConfirmUpdateViewController* m_confirm;
};
