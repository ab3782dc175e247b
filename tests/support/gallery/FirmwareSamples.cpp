/*
 * Shows the firmware update sheet at its different steps. Each factory builds a SheetSample, which
 * prepares a test light, writes a firmware image to a temporary folder, loads it and creates the
 * sheet, then runs the entry's function to bring the sheet to its state. step() serves the states
 * that need only showStep(); the others give sample() a function of their own. Progress, success
 * and failure are set by direct calls on the sheet and its steps.
 */
#include "devices/firmware/FirmwareUpdate.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "tests/devices/firmware/FirmwareTestLight.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/support/LightRecords.h"
#include "tests/support/gallery/Gallery.h"
#include "tests/support/services/TestDeviceServices.h"
#include "ui/firmware/FirmwareUpdateViewController.h"

#include <QProgressBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using Step = FirmwareUpdateViewController::Step;
using Origin = FirmwareUpdateViewController::ImageOrigin;

constexpr QSize sheetSize{420, 170};

// The firmware sheet of a light named "Key Light" that runs 1.0.3 (195), offered 1.1.0 (213), laid into the sample
// as a plain child so that it renders with the rest. The light and its services outlive the sheet.
class SheetSample final : public QWidget {
public:
    // bring runs last, on a sheet that is complete and already laid out, and gets the light too
    // because the success sample changes its record.
    SheetSample(Origin origin, const std::function<void(FirmwareUpdateViewController&, LightDevice&)>& bring)
    {
        m_light->setName(QStringLiteral("Key Light"));
        m_light->setCurrentAccessoryInfo(AccessoryInfo::fromJson(Json{{"serialNumber", "GALLERY1"},
                                                                      {"productName", "Vantor"},
                                                                      {"firmwareVersion", "1.0.3"},
                                                                      {"firmwareBuildNumber", 195}})
                                             .take(),
                                         wholeRecordKey());
        // The image has to be a real file because FirmwareUpdate::load() takes a path. The
        // temporary folder removes it together with the sample.
        const QString path = m_folder.filePath(QStringLiteral("key-light-1.1.0.bin"));
        TestFirmwareImage::write(path, TestFirmwareImage::make(40000, {1, 1, 0}, 213));
        m_sheet = std::make_unique<FirmwareUpdateViewController>(
            *m_light, FirmwareUpdate::load(path, m_light->firmwareUpdateChunkSize()).take(), origin);
        m_sheet->setParent(this, Qt::Widget);
        fillSample(*this, *m_sheet);
        bring(*m_sheet, *m_light);
    }

private:
    // The order of these members matters: the management is built from the services and the light
    // from the management, so each must be declared after what it uses.
    TestDeviceServices m_services;
    RecordingDeviceManagement m_management{m_services.services};
    std::unique_ptr<FirmwareTestLight> m_light =
        std::make_unique<FirmwareTestLight>(m_management, std::nullopt, FirmwareTestLight::Constants{});
    QTemporaryDir m_folder;
    // Declared last, so it is destroyed first, while the light still exists. It also goes before
    // the QWidget base deletes its children, so the sheet has already left its parent and is not
    // deleted twice.
    std::unique_ptr<FirmwareUpdateViewController> m_sheet;
};

GallerySample sample(const QString& name, Origin origin,
                     std::function<void(FirmwareUpdateViewController&, LightDevice&)> bring)
{
    return {name, [origin, bring] { return std::make_unique<SheetSample>(origin, bring); }, sheetSize};
}

GallerySample step(const QString& name, Step shown)
{
    return sample(name, Origin::shipped,
                  [shown](FirmwareUpdateViewController& sheet, LightDevice&) { sheet.showStep(shown); });
}

} // namespace

// The two confirm entries differ in the image's origin. The one for a chosen file has an empty
// function and so shows the sheet as the constructor leaves it.
QList<GallerySample> firmwareSamples()
{
    return {
        step(QStringLiteral("confirm"), Step::confirm),
        sample(QStringLiteral("confirm a chosen file"), Origin::chosenFile,
               [](FirmwareUpdateViewController&, LightDevice&) {}),
        step(QStringLiteral("preparing"), Step::preparing),
        sample(QStringLiteral("uploading"), Origin::shipped,
               [](FirmwareUpdateViewController& sheet, LightDevice&) {
                   sheet.showStep(Step::uploading);
                   // A value of 6 in a range of 0 to 10 draws the bar at 60 percent. It is set
                   // after showStep(), so the step change cannot overwrite it.
                   sheet.progressBar()->setRange(0, 10);
                   sheet.progressBar()->setValue(6);
               }),
        step(QStringLiteral("restarting"), Step::restarting),
        sample(QStringLiteral("success"), Origin::shipped,
               [](FirmwareUpdateViewController& sheet, LightDevice& light) {
                   // Gives the light the build and version of the image written in the
                   // constructor, before the success is reported, so the light's record agrees
                   // with the finished update.
                   workingAccessoryInfo(light).setFirmwareBuildNumber(213);
                   workingAccessoryInfo(light).setFirmwareVersion(QStringLiteral("1.1.0"));
                   // Heard before the update got that far: the steps take the names and stay; the sheet shows the end.
                   sheet.steps().firmwareUpdateSucceeded(light);
                   sheet.showStep(Step::success);
               }),
        sample(QStringLiteral("failed"), Origin::shipped,
               [](FirmwareUpdateViewController& sheet, LightDevice&) {
                   // The failure is reported without an error value.
                   sheet.steps().firmwareUpdateFailed(std::nullopt);
               }),
    };
}
