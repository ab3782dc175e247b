#pragma once

#include <memory>

class FirmwareUpdate;
class LightDevice;
class QWidget;

// A light's firmware update once the general tab's update button let it start: the confirmation, the image a user
// may choose instead, the progress and the outcome, shown over the settings window. The button enters it in one of
// two ways; either way the flow owns what happens next.
class FirmwareUpdateFlow {
public:
    FirmwareUpdateFlow() = default;
    virtual ~FirmwareUpdateFlow() = default;
    FirmwareUpdateFlow(const FirmwareUpdateFlow&) = delete;
    FirmwareUpdateFlow& operator=(const FirmwareUpdateFlow&) = delete;

    // Updates the light to the image, the one the program ships for it; none when the program has no image for the
    // light, which the flow tells the user.
    virtual void startFirmwareUpdate(LightDevice& light, std::unique_ptr<FirmwareUpdate> image, QWidget& window) = 0;
    // Lets the user choose an image file for the light and updates the light to it.
    virtual void updateToUserSelectedFirmware(LightDevice& light, QWidget& window) = 0;
};
