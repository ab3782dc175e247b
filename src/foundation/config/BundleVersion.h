#pragma once

#include <QString>
#include <QtGlobal>

// The program's version as the build gave it: the short version of the project and a build number that grows with
// every build of the sources (the number of commits of the checkout, unless the build was given one). Readable from
// any thread.
class BundleVersion final {
public:
    BundleVersion() = delete;

    // "0.1.0".
    static QString shortVersion();
    static qint64 buildNumber();
    // The short version, a blank and the build number in parentheses: "0.1.0 (412)".
    static QString versionString();
};
