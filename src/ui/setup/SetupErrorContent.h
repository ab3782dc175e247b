#pragma once

#include "ui/presentation/VelbrinLinkHelper.h"
#include "ui/setup/SetupButtons.h"
#include "ui/setup/SetupSnapshot.h"

#include <QString>

#include <optional>

// The error page, shared by the steps that end in one: what happened and what to do, an image, a progress
// indicator where something still goes on (the search), a button that leads on and a help article. Outside text
// (the light's name, the network's SSID) fills its place as it stands.
struct SetupErrorContent final {
    // The name of the image; empty: none.
    QString icon;
    std::optional<QString> message;
    bool progressHidden = true;
    // No title: hidden.
    SetupButton button;
    // None: no help button; nor is there one while the article cannot be opened.
    std::optional<VelbrinLinkHelper> helpArticle;

    static SetupErrorContent of(const SetupSnapshot& snapshot);
};
