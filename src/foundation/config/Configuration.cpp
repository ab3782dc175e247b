/*
 * Looks up deployment values by key, in the environment first and then in an INI file. The table
 * keyNames ties each key to the name used for both lookups and to the name used in messages;
 * namesOf() reaches a row by the key's number. A lookup returns either the text or an error and
 * logs nothing itself; reportMissing() is a separate call that keeps its own record of the keys
 * already told.
 */
#include "foundation/config/Configuration.h"

#include "foundation/logging/Logger.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <atomic>
#include <iterator>

namespace {

struct KeyNames {
    Configuration::Key key;
    const char* rawValue;
    const char* caseName;
};

// The row's position is the lookup index, so a key added to the enum needs its row at the same
// place here.
constexpr KeyNames keyNames[] = {
    {Configuration::Key::sentryDSN, "SENTRY_DSN", "sentryDSN"},
    {Configuration::Key::sentryEnvironment, "SENTRY_ENVIRONMENT", "sentryEnvironment"},
    {Configuration::Key::ledgerixAPIKey, "LEDGERIX_API_KEY", "ledgerixAPIKey"},
    {Configuration::Key::ledgerixSecret, "LEDGERIX_SECRET", "ledgerixSecret"},
    {Configuration::Key::aiCredentialsPassword, "AI_CREDENTIALS_PASSWORD", "aiCredentialsPassword"},
    {Configuration::Key::countryLookupURL, "COUNTRY_LOOKUP_URL", "countryLookupURL"},
    {Configuration::Key::aiSceneServiceURL, "AI_SCENE_SERVICE_URL", "aiSceneServiceURL"},
    {Configuration::Key::aiSceneServiceStagingURL, "AI_SCENE_SERVICE_STAGING_URL", "aiSceneServiceStagingURL"},
    {Configuration::Key::ledgerixTrackingURL, "LEDGERIX_TRACKING_URL", "ledgerixTrackingURL"},
    {Configuration::Key::helpLinkBaseURL, "HELP_LINK_BASE_URL", "helpLinkBaseURL"},
    {Configuration::Key::updateFeedURL, "UPDATE_FEED_URL", "updateFeedURL"},
};

static_assert(
    [] {
        for (size_t i = 0; i < std::size(keyNames); ++i) {
            if (static_cast<size_t>(keyNames[i].key) != i) {
                return false;
            }
        }
        return true;
    }(),
    "keyNames must follow the order of Configuration::Key");

const KeyNames& namesOf(Configuration::Key key)
{
    return keyNames[static_cast<size_t>(key)];
}

} // namespace

QString Configuration::rawValue(Key key)
{
    return QLatin1String(namesOf(key).rawValue);
}

QString Configuration::caseName(Key key)
{
    return QLatin1String(namesOf(key).caseName);
}

QString Configuration::filePath()
{
    // The blanks are removed from a copy, so the application name itself stays as set. "My App"
    // gives MyApp/MyApp.conf; the name must be set before the first lookup, since the path depends
    // on it.
    const QString base = QCoreApplication::applicationName().remove(QLatin1Char(' '));
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + base +
           QLatin1Char('/') + base + QStringLiteral(".conf");
}

Configuration::Result Configuration::value(Key key)
{
    const char* variable = namesOf(key).rawValue;
    const QString name = QLatin1String(variable);
    // A variable that is set, even to nothing, is the user's word and hides the file.
    if (qEnvironmentVariableIsSet(variable)) {
        const QString text = qEnvironmentVariable(variable);
        // An empty variable ends the lookup with invalidValue instead of falling through to the
        // file.
        return text.isEmpty() ? Result(Error::invalidValue) : Result(text);
    }
    const QSettings file(filePath(), QSettings::IniFormat);
    // Asked before reading, so that an absent entry is told apart from one that is present but
    // unusable.
    if (!file.contains(name)) {
        return Error::missingKey;
    }
    const QVariant stored = file.value(name);
    // QSettings reads an unquoted INI value with a comma, such as a,b, as a string list; it is
    // refused here rather than cut or joined.
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty()) {
        return Error::invalidValue;
    }
    return stored.toString();
}

void Configuration::reportMissing(Key key)
{
    // A value left out is how a build without the maker's services runs: said once, as information.
    static std::array<std::atomic_bool, std::size(keyNames)> told{};
    // exchange() sets the flag and returns its old value in one step, so of several threads
    // reporting the same key only one logs.
    if (!told.at(static_cast<std::size_t>(key)).exchange(true)) {
        public_os_log(LogCategory::General, LogLevel::Info,
                      caseName(key) + QStringLiteral(" not set in .plist, or String was empty"));
    }
}
