/*
 * Takes an update request as far as the sheet that runs it. startFirmwareUpdate brings a ready
 * image, while updateToUserSelectedFirmware goes through the file dialog and chosenFile, which
 * loads the file; both paths meet in showSheet. There the image is checked against the light and
 * either refused with an alert or moved into the sheet's controller. The image is passed as a
 * unique pointer, so it has one owner at a time.
 */
#include "ui/firmware/FirmwareUpdateSheets.h"

#include "devices/firmware/FirmwareImageCheck.h"
#include "devices/firmware/FirmwareUpdate.h"
#include "devices/light/LightDevice.h"
#include "ui/firmware/FirmwareUpdateAlerts.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/ModalSession.h"
#include "ui/kit/TextContext.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

using ImageOrigin = FirmwareUpdateViewController::ImageOrigin;

constexpr TextContext sheetText{"FirmwareUpdateSheets"};

} // namespace

FirmwareUpdateSheets::FirmwareUpdateSheets(AlertPresenter& alerts) : m_alerts(alerts) {}

void FirmwareUpdateSheets::startFirmwareUpdate(LightDevice& light, std::unique_ptr<FirmwareUpdate> image,
                                               QWidget& window)
{
    if (!image) {
        m_alerts.runAlert(FirmwareUpdateAlerts::noFirmwareImage(light.name()), &window);
        return;
    }
    showSheet(light, std::move(image), ImageOrigin::shipped, window);
}

void FirmwareUpdateSheets::updateToUserSelectedFirmware(LightDevice& light, QWidget& window)
{
    //: ChooseFirmwareUpdatePanelTitle
    ModalSession::Owned<QFileDialog> dialog(
        new QFileDialog(&window, sheetText("Select valid accessory firmware file.",
                                           "Title in Open panel shown to the user when clicking \"Force…\" "
                                           "button in device settings.")));
    dialog->setDirectory(m_folder.folder());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(sheetText("Firmware images (*.bin)", "file type of the firmware file choice"));
    // Taken before the call, since the dialog is moved away in the same argument list and the
    // order of evaluation is not fixed. The callback reads it, so the dialog must still exist when
    // the callback runs.
    QFileDialog* chooser = dialog.get();
    m_alerts.beginSheet(std::move(dialog), [this, chooser, light = QPointer<LightDevice>(&light),
                                            window = QPointer<QWidget>(&window)](int result) {
        const QStringList files = chooser->selectedFiles();
        // Cancelling, or any result other than exactly one file, ends here and leaves the
        // remembered folder as it was.
        if (result != QDialog::Accepted || files.size() != 1) {
            return;
        }
        // Remembered before the file is read, so the folder is kept even if the image is then
        // refused.
        m_folder.remember(files.first());
        // The light or its window may have gone while the dialog was open.
        if (light && window) {
            chosenFile(*light, files.first(), *window);
        }
    });
}

void FirmwareUpdateSheets::chosenFile(LightDevice& light, const QString& path, QWidget& window)
{
    FirmwareUpdate::Loaded loaded = FirmwareUpdate::load(path, light.firmwareUpdateChunkSize());
    // A failed load has no image to ask for its name, so the name comes from the path. A file that
    // does load must still pass the check in showSheet.
    if (!loaded) {
        m_alerts.runAlert(
            FirmwareUpdateAlerts::imageRefused(*loaded.problem(), QFileInfo(path).fileName(), light.name()), &window);
        return;
    }
    showSheet(light, loaded.take(), ImageOrigin::chosenFile, window);
}

void FirmwareUpdateSheets::showSheet(LightDevice& light, std::unique_ptr<FirmwareUpdate> image, ImageOrigin origin,
                                     QWidget& window)
{
    // The check stands here so that images of both origins pass through it. It must come before
    // the move below, which leaves the image pointer null.
    if (const std::optional<FirmwareImageProblem> problem = FirmwareImageCheck::check(*image, light)) {
        m_alerts.runAlert(FirmwareUpdateAlerts::imageRefused(*problem, image->fileName(), light.name()), &window);
        return;
    }
    m_alerts.beginSheet(
        ModalSession::Owned<QDialog>(new FirmwareUpdateViewController(light, std::move(image), origin, &window)), {});
}
