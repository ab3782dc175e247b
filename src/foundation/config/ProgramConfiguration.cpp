/*
 * A single table pairs each field, as a pointer to member, with its Configuration key, and the
 * other functions work from it. read() walks the table once to fill a fresh object, while
 * caseName() and required() search it in the opposite sense, from field to key. A new field
 * therefore needs a row here: without one read() leaves it empty, and looking up its key ends the
 * program.
 */
#include "foundation/config/ProgramConfiguration.h"

#include "foundation/config/Configuration.h"

#include <variant>

namespace {

struct FieldKey {
    ProgramConfiguration::Field field;
    Configuration::Key key;
};

constexpr FieldKey fieldKeys[] = {
    {&ProgramConfiguration::sentryDSN, Configuration::Key::sentryDSN},
    {&ProgramConfiguration::sentryEnvironment, Configuration::Key::sentryEnvironment},
    {&ProgramConfiguration::ledgerixTrackingURL, Configuration::Key::ledgerixTrackingURL},
    {&ProgramConfiguration::ledgerixAPIKey, Configuration::Key::ledgerixAPIKey},
    {&ProgramConfiguration::ledgerixSecret, Configuration::Key::ledgerixSecret},
    {&ProgramConfiguration::countryLookupURL, Configuration::Key::countryLookupURL},
    {&ProgramConfiguration::aiSceneServiceURL, Configuration::Key::aiSceneServiceURL},
    {&ProgramConfiguration::aiSceneServiceStagingURL, Configuration::Key::aiSceneServiceStagingURL},
    {&ProgramConfiguration::aiCredentialsPassword, Configuration::Key::aiCredentialsPassword},
    {&ProgramConfiguration::helpLinkBaseURL, Configuration::Key::helpLinkBaseURL},
    {&ProgramConfiguration::updateFeedURL, Configuration::Key::updateFeedURL},
};

Configuration::Key keyOf(ProgramConfiguration::Field field)
{
    // Pointers to members have no ordering, only equality, hence the linear search.
    for (const FieldKey& entry : fieldKeys) {
        if (entry.field == field) {
            return entry.key;
        }
    }
    qFatal("a configuration field without a key");
}

} // namespace

ProgramConfiguration ProgramConfiguration::read()
{
    ProgramConfiguration configuration;
    for (const FieldKey& entry : fieldKeys) {
        const Configuration::Result value = Configuration::value(entry.key);
        // A result that holds no text is skipped without a message, so the field keeps its initial
        // none; required() is where the absence gets reported.
        if (const QString* text = std::get_if<QString>(&value)) {
            configuration.*entry.field = *text;
        }
    }
    return configuration;
}

QString ProgramConfiguration::caseName(Field field)
{
    return Configuration::caseName(keyOf(field));
}

std::optional<QString> ProgramConfiguration::required(Field field) const
{
    if (!(this->*field)) {
        Configuration::reportMissing(keyOf(field));
    }
    return this->*field;
}
