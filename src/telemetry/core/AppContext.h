#pragma once

#include "telemetry/core/PropertyValue.h"

#include <QString>

#include <optional>

// The application that analytics events come from: its name, package, version and build.
struct AppContext final {
    // What the application says about itself; each value may be missing.
    struct ApplicationInfo final {
        std::optional<QString> displayName;
        std::optional<QString> name;
        std::optional<QString> version;
        std::optional<QString> buildNumber;

        // The running application's: its display name, name and version as Qt knows them, and the build's number.
        static ApplicationInfo running();
    };

    QString applicationName;
    QString package;
    QString appVersionString;
    QString appBuildNumber;

    // A given application name wins over the application's display name, then its name, then "Unknown"; the version
    // defaults to "0.0.0" and the build number to "0". Empty texts count as missing.
    static AppContext make(const QString& package, const std::optional<QString>& applicationName,
                           const ApplicationInfo& info);
    static AppContext current(const QString& package, const std::optional<QString>& applicationName = std::nullopt);

    // "application_name", "package", "$app_version_string" and "app_build_number", the last an integer when the build
    // number is a whole decimal number.
    PropertyMap properties() const;

    bool operator==(const AppContext& other) const = default;
};
