#pragma once

#include "devices/firmware/FirmwareImageProblem.h"
#include "ui/kit/AlertPresenter.h"

#include <QString>

// The notices of a firmware update that does not begin: the program has no image for the light, or the image (the
// program's or a chosen file) is not one the light may take. Each says that nothing was sent. Names of files and
// lights go into each text as a whole, never read as part of a format.
class FirmwareUpdateAlerts final {
public:
    FirmwareUpdateAlerts() = delete;

    static AlertPresenter::Alert noFirmwareImage(const QString& lightName);
    static AlertPresenter::Alert imageRefused(FirmwareImageProblem problem, const QString& fileName,
                                              const QString& lightName);
};
