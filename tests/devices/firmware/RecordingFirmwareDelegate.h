#pragma once

#include "devices/firmware/FirmwareUpdateDelegate.h"
#include "devices/firmware/FirmwareUpdater.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

// Plays the firmware sheet: on "prepared" it builds the data requests from the light's update and sends the first,
// it lets every next piece go (unless told to stop after some), and on "uploaded" it asks the light to install the
// image. It records every call by name, in order; a failure with an error is recorded as "firmwareUpdateFailed(error)".
class RecordingFirmwareDelegate final : public QObject, public FirmwareUpdateDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingFirmwareDelegate)

public:
    RecordingFirmwareDelegate(LightDevice& light, FirmwareUpdater& updater, QObject* parent = nullptr);
    ~RecordingFirmwareDelegate() override;

    void firmwareUpdatePrepared() override;
    void firmwareDataUploaded() override;
    void firmwareUpdateFailed(const std::optional<TransportError>& error) override;
    void firmwareUpdateSucceeded(LightDevice& light) override;
    void firmwareUpdateDidExecute() override;
    bool firmwareDataRequestSent() override;

    QStringList calls;
    // The light named by the success report.
    QPointer<LightDevice> returnedLight;
    // Answer false to the piece with this number (counting the answered pieces from 1).
    std::optional<int> refusePiece;

    bool ended() const;

private:
    LightDevice& m_light;
    FirmwareUpdater& m_updater;
    int m_piecesSent = 0;
};
