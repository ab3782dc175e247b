#pragma once

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/light/LightDevice.h"
#include "ui/settings/FirmwareUpdateFlow.h"

#include <QList>
#include <QPointer>

#include <memory>

// Stands in for the firmware update sheets, which are not part of the settings window: records how the general tab's
// update button entered the update.
class RecordingFirmwareUpdateFlow final : public FirmwareUpdateFlow {
public:
    void startFirmwareUpdate(LightDevice& light, std::unique_ptr<FirmwareUpdate> image, QWidget&) override
    {
        started.append(&light);
        startedBuilds.append(image ? image->buildNumber() : -1);
    }
    void updateToUserSelectedFirmware(LightDevice& light, QWidget&) override { chosen.append(&light); }

    QList<QPointer<LightDevice>> started;
    // -1 where the program had no image for the light.
    QList<int> startedBuilds;
    QList<QPointer<LightDevice>> chosen;
};
