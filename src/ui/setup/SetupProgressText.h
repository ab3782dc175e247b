#pragma once

#include "ui/setup/SetupSnapshot.h"

#include <QString>

#include <optional>

// The window's status line: what is going on in each step, with the light's name and the network's SSID where they
// are known. A name or SSID is outside text (the light reports both): it fills its place as it stands, never read as
// a placeholder of the text around it.
class SetupProgressText final {
public:
    SetupProgressText() = delete;

    // None where the page needs no status line.
    static std::optional<QString> progressLabelText(const SetupSnapshot& snapshot);
};
