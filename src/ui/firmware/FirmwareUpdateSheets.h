#pragma once

#include "ui/firmware/FirmwareUpdateViewController.h"
#include "ui/kit/ChosenFolder.h"
#include "ui/settings/FirmwareUpdateFlow.h"

#include <memory>

class AlertPresenter;
class FirmwareUpdate;
class LightDevice;
class QWidget;

// A light's firmware update from the moment its settings window asks for one: the image is checked against the
// light before anything is sent (a refused one gets a notice saying why), then the update runs in a sheet over the
// window (FirmwareUpdateViewController). The image is the program's own for the light or a file the user chooses
// in a file dialog over the window (opened where the last one was chosen, else in the home folder); a chosen file is
// read and checked like any image, and the confirm step shows its name and version. The sheets and dialogs go through
// the alert presenter.
class FirmwareUpdateSheets final : public FirmwareUpdateFlow {
public:
    // The presenter outlives the sheets.
    explicit FirmwareUpdateSheets(AlertPresenter& alerts);

    // Updates the light to the program's image for it; without one, says that the program has none.
    void startFirmwareUpdate(LightDevice& light, std::unique_ptr<FirmwareUpdate> image, QWidget& window) override;
    // Lets the user choose an image file for the light, then updates the light to it.
    void updateToUserSelectedFirmware(LightDevice& light, QWidget& window) override;

private:
    void chosenFile(LightDevice& light, const QString& path, QWidget& window);
    void showSheet(LightDevice& light, std::unique_ptr<FirmwareUpdate> image,
                   FirmwareUpdateViewController::ImageOrigin origin, QWidget& window);

    AlertPresenter& m_alerts;
    // Where the file dialog opens: the folder of the image last chosen, else the home folder.
    ChosenFolder m_folder;
};
