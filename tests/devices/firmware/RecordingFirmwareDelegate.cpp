/*
 * Drives a firmware update from within a test by answering the updater's reports. The constructor
 * registers the object with the updater, whose prepared and uploaded reports each lead to the next
 * request. Every report first appends to the shared call list, from which the end of the run is
 * read.
 */
#include "tests/devices/firmware/RecordingFirmwareDelegate.h"

#include "devices/light/LightDevice.h"

RecordingFirmwareDelegate::RecordingFirmwareDelegate(LightDevice& light, FirmwareUpdater& updater, QObject* parent)
    : QObject(parent), m_light(light), m_updater(updater)
{
    m_updater.setFirmwareDelegate(this);
}

RecordingFirmwareDelegate::~RecordingFirmwareDelegate() = default;

void RecordingFirmwareDelegate::firmwareUpdatePrepared()
{
    calls.append(QStringLiteral("firmwareUpdatePrepared"));
    const std::optional<QString> baseURL = m_light.baseURL();
    // Without an update or a base URL nothing is requested; only the call is recorded.
    if (m_updater.firmwareUpdate() && baseURL) {
        m_updater.requestUploadFirmwareData(m_updater.firmwareUpdate()->buildRequests(*baseURL), 0);
    }
}

void RecordingFirmwareDelegate::firmwareDataUploaded()
{
    calls.append(QStringLiteral("firmwareDataUploaded"));
    m_updater.requestExecuteFirmwareUpdate();
}

void RecordingFirmwareDelegate::firmwareUpdateFailed(const std::optional<TransportError>& error)
{
    calls.append(error ? QStringLiteral("firmwareUpdateFailed(error)") : QStringLiteral("firmwareUpdateFailed"));
}

void RecordingFirmwareDelegate::firmwareUpdateSucceeded(LightDevice& light)
{
    calls.append(QStringLiteral("firmwareUpdateSucceeded"));
    returnedLight = &light;
}

void RecordingFirmwareDelegate::firmwareUpdateDidExecute()
{
    calls.append(QStringLiteral("firmwareUpdateDidExecute"));
}

bool RecordingFirmwareDelegate::firmwareDataRequestSent()
{
    calls.append(QStringLiteral("firmwareDataRequestSent"));
    ++m_piecesSent;
    // The count already includes this piece: with refusePiece 2 the answers are true, false, then
    // true again.
    return !refusePiece || m_piecesSent != *refusePiece;
}

bool RecordingFirmwareDelegate::ended() const
{
    // The prefix matches a failure with or without an error.
    return !calls.isEmpty() && (calls.last().startsWith(QStringLiteral("firmwareUpdateFailed")) ||
                                calls.last() == QStringLiteral("firmwareUpdateSucceeded"));
}
