#pragma once

#include <QString>

#include <optional>
#include <variant>

// Deployment values that must not be compiled in (the crash-report endpoint and environment, the analytics key and
// secret, the AI palette service's addresses and the password of its credentials, the addresses of the country
// lookup, of the help articles and of the update feed). Each comes from the environment variable of the same name, else
// from the user's configuration file (filePath()). Readable from any thread. The program reads them once, into a
// ProgramConfiguration that it hands on.
class Configuration final {
public:
    Configuration() = delete;

    enum class Key {
        sentryDSN,
        sentryEnvironment,
        ledgerixAPIKey,
        ledgerixSecret,
        aiCredentialsPassword,
        countryLookupURL,
        aiSceneServiceURL,
        aiSceneServiceStagingURL,
        ledgerixTrackingURL,
        helpLinkBaseURL,
        updateFeedURL
    };
    enum class Error { missingKey, invalidValue };
    using Result = std::variant<QString, Error>;

    // "SENTRY_DSN", "SENTRY_ENVIRONMENT", "LEDGERIX_API_KEY", "LEDGERIX_SECRET", "AI_CREDENTIALS_PASSWORD",
    // "COUNTRY_LOOKUP_URL", "AI_SCENE_SERVICE_URL", "AI_SCENE_SERVICE_STAGING_URL",
    // "LEDGERIX_TRACKING_URL", "HELP_LINK_BASE_URL", "UPDATE_FEED_URL".
    static QString rawValue(Key key);
    // "sentryDSN", ...: the name the messages use.
    static QString caseName(Key key);

    // $XDG_CONFIG_HOME/BASE/BASE.conf (default ~/.config), BASE being the application name without blanks. The
    // user defaults live in the same file.
    static QString filePath();

    // The value under the key's raw value: missingKey when neither the environment nor the file has it;
    // invalidValue when it is empty or not a text.
    static Result value(Key key);

    // Says that the key's value is missing, once a key, at info level: the feature that needs it stays off, and a
    // build without the maker's services runs so ("<case name> not set in .plist, or String was empty").
    static void reportMissing(Key key);
};
