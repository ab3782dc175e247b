#pragma once

#include <QString>
#include <QUrl>

// One release announced by an update feed: its build version (the one compared with the running program's build),
// the version shown to people, and the page that describes the release.
struct AppcastItem final {
    QString title;
    QString version;
    // The item's short version string, else its version.
    QString displayVersion;
    // As the feed gives it; the updater opens only an https page.
    QUrl releasePage;

    bool operator==(const AppcastItem&) const = default;
};
