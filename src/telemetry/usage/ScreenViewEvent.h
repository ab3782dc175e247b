#pragma once

#include "telemetry/core/Trackable.h"

// The user opened a screen of the application ("preferences", "accessorySettings").
class ScreenViewEvent final : public Trackable {
public:
    explicit ScreenViewEvent(QString screenName) : screenName(std::move(screenName)) {}

    QString eventName() const override;
    // "screen_name" alone.
    PropertyMap properties() const override;

    QString screenName;
};
