#pragma once

#include "ui/firmware/FirmwareUpdateSteps.h"

#include <QDialog>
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

// The sheet over a light's settings window that runs one firmware update: it asks first, then shows where the
// update's steps (FirmwareUpdateSteps) stand and how the update ended.
//
// Cancel on the confirm step leaves without contacting the light. While the light prepares, takes the image or
// restarts, the sheet cannot be closed: walking away would leave the light's update without anyone to drive it.
// Closing the failed step closes the settings window too, through its normal close, so the window's teardown gives
// the light back to the update cycle.
class FirmwareUpdateViewController final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirmwareUpdateViewController)

public:
    using Step = FirmwareUpdateSteps::Step;
    // Where the image comes from: the program's own image for the light, or a file the user chose, whose name the
    // confirm step shows.
    enum class ImageOrigin { shipped, chosenFile };

    // The parent is the settings window the sheet covers.
    FirmwareUpdateViewController(LightDevice& light, std::unique_ptr<FirmwareUpdate> firmwareUpdate, ImageOrigin origin,
                                 QWidget* parent = nullptr);
    ~FirmwareUpdateViewController() override;

    Step step() const { return m_flow->step(); }
    FirmwareUpdateSteps& steps() const { return *m_flow; }
    FirmwareUpdateDetailViewController* stepView(Step step) const;
    ConfirmUpdateViewController* confirmStep() const { return m_confirm; }
    // The upload's bar: from 0 to the number of data requests.
    QProgressBar* progressBar() const;

    // Sends the prepare request. The light being unable to take it leaves the confirm step, with Update disabled.
    void beginUpdate();
    // Ends the sheet; from the failed step the settings window closes as well.
    void closeSheet();

    // Escape and the window's close button: only on a step that can be left.
    void reject() override;

    // Shows the step, with its text where that names only the light. The steps call it as they move; the gallery
    // shows each step by it.
    void showStep(Step step);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The text of a step that names only the light, set as the step shows; nothing for the others, whose texts
    // come with what they report.
    std::optional<QString> nameText(Step step) const;
    void setText(Step step, const QString& text);

    FirmwareUpdateSteps* m_flow;
    QTimer* m_barRefresh;
    QStackedWidget* m_steps;
    ConfirmUpdateViewController* m_confirm;
};
