#pragma once

#include <QString>

#include <optional>

// The light's API paths; the raw value is the absolute path.
enum class RequestUrl {
    accessoryInfo,
    lights,
    lightsSettings,
    firmwareUpdatePrepare,
    firmwareUpdateData,
    firmwareUpdateExecute,
    identify,
    batteryInfo,
    blePairing,
    usbStatus,
};

QString rawValue(RequestUrl path);

// Exact, case-sensitive, whole-text match of one of the ten paths: a trailing slash or a query gives nothing.
std::optional<RequestUrl> requestUrlFromRawValue(const QString& text);
