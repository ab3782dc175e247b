#pragma once

#include <QString>
#include <QtGlobal>

// The program's version as the build gave it: the short version of the project and its build number, which follows
// from the short version alone (major * 1000000 + minor * 1000 + patch), so that every build of one release, with or
// without its history, calls itself the same and never older than the release it is. Readable from any thread.
class BundleVersion final {
public:
    BundleVersion() = delete;

    // "0.1.0".
    static QString shortVersion();
    // 1000 for 0.1.0.
    static qint64 buildNumber();
    // The short version, a blank and the build number in parentheses: "0.1.0 (1000)".
    static QString versionString();
};
