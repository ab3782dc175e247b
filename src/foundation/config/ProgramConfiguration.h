#pragma once

#include <QString>

#include <optional>

// The deployment values the program uses, by name: read once at launch (read()) from the environment and the user's
// configuration file as Configuration describes, and handed on from there to what needs them; tests set the fields
// they need. A field is none when its value is missing or unusable (empty, not a text): the feature that needs it
// stays off.
struct ProgramConfiguration final {
    // The crash-report endpoint and the environment its reports carry.
    std::optional<QString> sentryDSN;
    std::optional<QString> sentryEnvironment;
    // The analytics ingestion: its address template (one "%@" for the application code), key and secret.
    std::optional<QString> ledgerixTrackingURL;
    std::optional<QString> ledgerixAPIKey;
    std::optional<QString> ledgerixSecret;
    // The public lookup of the user's country for the telemetry context.
    std::optional<QString> countryLookupURL;
    // The AI palette service's addresses and the password of its sealed credentials.
    std::optional<QString> aiSceneServiceURL;
    std::optional<QString> aiSceneServiceStagingURL;
    std::optional<QString> aiCredentialsPassword;
    // The base address of the help articles.
    std::optional<QString> helpLinkBaseURL;
    // The feed of new versions of the program.
    std::optional<QString> updateFeedURL;

    using Field = std::optional<QString> ProgramConfiguration::*;

    // Every value, from the environment, else the configuration file. Quiet.
    static ProgramConfiguration read();

    // "sentryDSN", ...: the name the messages give the field.
    static QString caseName(Field field);

    // The field's value; when it has none, the log says so once a field, at info level ("<case name> not set in
    // .plist, or String was empty"): a build without the maker's services runs so.
    std::optional<QString> required(Field field) const;
};
