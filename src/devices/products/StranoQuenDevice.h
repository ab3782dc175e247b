#pragma once

#include "devices/products/StranoDevice.h"

// The Strano Quen LED strip: it always plays scenes, rendered by the scene scripts, and from build 150 on it
// switches script scenes fast enough that no will-upload-scene report is needed.
class StranoQuenDevice final : public StranoDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StranoQuenDevice)

public:
    using StranoDevice::StranoDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    bool supportsScenes() const override;
    bool useJavascriptScenes() const override;
    // From build 150 on.
    bool fastSwitchesJavascriptScenes() const override;
};
