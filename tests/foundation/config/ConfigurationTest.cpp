/*
 * Checks that configuration values come from the environment first and the user's configuration
 * file second, and that an unusable value is reported as an error or as none. The fixture points
 * XDG_CONFIG_HOME at a temporary folder, so the file under test is found through
 * Configuration::filePath as usual. Single lookups are tested through Configuration::value; later
 * tests read the whole ProgramConfiguration record and check what it logs when a required value is
 * missing. The environment belongs to the whole process, so each test has to clear what it sets.
 */
#include "foundation/config/Configuration.h"
#include "foundation/config/ProgramConfiguration.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// or underscores. An environment of nullopt leaves the variable unset, which is different from
// setting it to an empty value; a fileLine of nullopt means no file is written at all.
struct ValueCase {
    const char* name;
    std::optional<QByteArray> environment;
    std::optional<QByteArray> fileLine;
    Configuration::Result expected;
};

// The user's configuration folder is a temporary one; the variable under test is set or unset per case.
class ConfigurationTest : public ::testing::TestWithParam<ValueCase> {
protected:
    // The variable is cleared as well, because one inherited from the shell running the tests
    // would win over the file. The old folder setting is kept for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_folder.path().toUtf8());
        qunsetenv("SENTRY_ENVIRONMENT");
    }
    // Runs after a failed assertion too, so later tests in the same process do not inherit this
    // test's environment.
    void TearDown() override
    {
        qunsetenv("SENTRY_ENVIRONMENT");
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    }

    // Works only once SetUp has redirected the configuration folder, since the path is asked for
    // here. The parent directories do not exist yet in the fresh folder. The file is flushed and
    // closed when it goes out of scope, before anything reads it.
    static void writeFile(const QByteArray& content)
    {
        const QString path = Configuration::filePath();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // gtest makes a new fixture for each test, so each one starts with an empty folder, which is
    // removed with the fixture.
    QTemporaryDir m_folder;
    QByteArray m_savedConfigHome;
};

TEST_P(ConfigurationTest, ValueComesFromTheEnvironmentElseTheFile)
{
    const ValueCase& c = GetParam();
    if (c.environment) {
        qputenv("SENTRY_ENVIRONMENT", *c.environment);
    }
    if (c.fileLine) {
        // The file also holds an unrelated key, so the lookup has to pick by name. In the case
        // with only OTHER, it must report a missing key although the file exists.
        writeFile("[General]\nSENTRY_DSN=unrelated\n" + *c.fileLine + "\n");
    }
    // Makes sure the path lies inside the temporary folder and not in the real user's
    // configuration.
    EXPECT_TRUE(Configuration::filePath().startsWith(m_folder.path() + QLatin1Char('/')));
    EXPECT_EQ(Configuration::value(Configuration::Key::sentryEnvironment), c.expected);
}

// An environment value that is set but empty is an error and does not fall through to the file,
// even though that holds a good value. In the file, a value with an unquoted comma counts as a
// list and is invalid, while digits stay text. An absent key and an absent file give the same
// missingKey.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationTest,
    ::testing::Values(
        ValueCase{"EnvironmentWins", "production", "SENTRY_ENVIRONMENT=development", QStringLiteral("production")},
        ValueCase{"FileWithoutEnvironment", std::nullopt, "SENTRY_ENVIRONMENT=development",
                  QStringLiteral("development")},
        ValueCase{"NumberTextIsText", std::nullopt, "SENTRY_ENVIRONMENT=5", QStringLiteral("5")},
        ValueCase{"EmptyEnvironmentIsInvalid", "", "SENTRY_ENVIRONMENT=development",
                  Configuration::Error::invalidValue},
        ValueCase{"EmptyInFileIsInvalid", std::nullopt, "SENTRY_ENVIRONMENT=", Configuration::Error::invalidValue},
        ValueCase{"ListInFileIsInvalid", std::nullopt, "SENTRY_ENVIRONMENT=a, b", Configuration::Error::invalidValue},
        ValueCase{"OtherKeysOnly", std::nullopt, "OTHER=x", Configuration::Error::missingKey},
        ValueCase{"NoFile", std::nullopt, std::nullopt, Configuration::Error::missingKey}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(ConfigurationKeysTest, RawValuesAndCaseNames)
{
    using K = Configuration::Key;
    // Each row holds the key, the name looked up in the environment and the file, and the name
    // used in log messages.
    const std::vector<std::tuple<K, QString, QString>> keys = {
        {K::sentryDSN, QStringLiteral("SENTRY_DSN"), QStringLiteral("sentryDSN")},
        {K::sentryEnvironment, QStringLiteral("SENTRY_ENVIRONMENT"), QStringLiteral("sentryEnvironment")},
        {K::ledgerixAPIKey, QStringLiteral("LEDGERIX_API_KEY"), QStringLiteral("ledgerixAPIKey")},
        {K::ledgerixSecret, QStringLiteral("LEDGERIX_SECRET"), QStringLiteral("ledgerixSecret")},
        {K::aiCredentialsPassword, QStringLiteral("AI_CREDENTIALS_PASSWORD"), QStringLiteral("aiCredentialsPassword")},
        {K::countryLookupURL, QStringLiteral("COUNTRY_LOOKUP_URL"), QStringLiteral("countryLookupURL")},
        {K::aiSceneServiceURL, QStringLiteral("AI_SCENE_SERVICE_URL"), QStringLiteral("aiSceneServiceURL")},
        {K::aiSceneServiceStagingURL, QStringLiteral("AI_SCENE_SERVICE_STAGING_URL"),
         QStringLiteral("aiSceneServiceStagingURL")},
        {K::ledgerixTrackingURL, QStringLiteral("LEDGERIX_TRACKING_URL"), QStringLiteral("ledgerixTrackingURL")},
        {K::helpLinkBaseURL, QStringLiteral("HELP_LINK_BASE_URL"), QStringLiteral("helpLinkBaseURL")},
        {K::updateFeedURL, QStringLiteral("UPDATE_FEED_URL"), QStringLiteral("updateFeedURL")}};
    for (const auto& [key, raw, name] : keys) {
        EXPECT_EQ(Configuration::rawValue(key), raw);
        EXPECT_EQ(Configuration::caseName(key), name);
    }
}

// The program reads every value once into its record: each field from its own variable, else from the file, and none
// where the value is unusable.
TEST_F(ConfigurationTest, TheProgramsRecordTakesEachFieldFromItsOwnVariableElseTheFile)
{
    using C = ProgramConfiguration;
    // Pairs a pointer to a member of the record with its variable, so one loop can check each
    // field through the .* operator.
    const struct {
        C::Field field;
        const char* variable;
    } fields[] = {{&C::sentryDSN, "SENTRY_DSN"},
                  {&C::sentryEnvironment, "SENTRY_ENVIRONMENT"},
                  {&C::ledgerixTrackingURL, "LEDGERIX_TRACKING_URL"},
                  {&C::ledgerixAPIKey, "LEDGERIX_API_KEY"},
                  {&C::ledgerixSecret, "LEDGERIX_SECRET"},
                  {&C::countryLookupURL, "COUNTRY_LOOKUP_URL"},
                  {&C::aiSceneServiceURL, "AI_SCENE_SERVICE_URL"},
                  {&C::aiSceneServiceStagingURL, "AI_SCENE_SERVICE_STAGING_URL"},
                  {&C::aiCredentialsPassword, "AI_CREDENTIALS_PASSWORD"},
                  {&C::helpLinkBaseURL, "HELP_LINK_BASE_URL"},
                  {&C::updateFeedURL, "UPDATE_FEED_URL"}};
    // Both sources are filled before the first read, so that read shows the environment winning.
    // Each environment value contains its variable's name, which exposes two fields that have been
    // swapped.
    QByteArray file = "[General]\n";
    for (const auto& f : fields) {
        qputenv(f.variable, QByteArray("from the environment: ") + f.variable);
        file += QByteArray(f.variable) + "=from the file\n";
    }
    writeFile(file);
    const C fromEnvironment = C::read();
    for (const auto& f : fields) {
        SCOPED_TRACE(f.variable);
        EXPECT_EQ(fromEnvironment.*f.field, QStringLiteral("from the environment: ") + QLatin1String(f.variable));
        // Leaves only the file for the second read. It is also the clean-up for these variables,
        // as TearDown unsets just SENTRY_ENVIRONMENT.
        qunsetenv(f.variable);
    }
    const C fromFile = C::read();
    for (const auto& f : fields) {
        SCOPED_TRACE(f.variable);
        EXPECT_EQ(fromFile.*f.field, QStringLiteral("from the file"));
    }
    // The file still has a value for this key, so the result shows that an empty variable hides
    // it.
    qputenv("SENTRY_ENVIRONMENT", "");
    EXPECT_EQ(C::read().sentryEnvironment, std::nullopt) << "an empty value is none";
}

// A missing value switches the feature off with a logged reason instead of ending the program. A build without the
// maker's services runs so: it is information, said once however often the feature asks.
TEST_F(ConfigurationTest, MissingRequiredValueIsLoggedOnceAsInformationAndAbsent)
{
    ProgramConfiguration configuration;
    // Has to exist before the first call to required(), whose lines it collects.
    LogCapture capture;
    EXPECT_EQ(configuration.required(&ProgramConfiguration::sentryEnvironment), std::nullopt);
    // Fatal, because the next lines index into the captured list.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].message, QStringLiteral("sentryEnvironment not set in .plist, or String was empty"));
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Info);
    EXPECT_EQ(configuration.required(&ProgramConfiguration::sentryEnvironment), std::nullopt);
    EXPECT_EQ(capture.lines().size(), 1u) << "said once";
    EXPECT_EQ(configuration.required(&ProgramConfiguration::helpLinkBaseURL), std::nullopt);
    ASSERT_EQ(capture.lines().size(), 2u) << "once for each key";
    EXPECT_EQ(capture.lines()[1].message, QStringLiteral("helpLinkBaseURL not set in .plist, or String was empty"));

    // Once the field has a value it is returned without a further line, even though the key was
    // reported missing before.
    configuration.sentryEnvironment = QStringLiteral("development");
    EXPECT_EQ(configuration.required(&ProgramConfiguration::sentryEnvironment), QStringLiteral("development"));
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(ProgramConfiguration::caseName(&ProgramConfiguration::aiCredentialsPassword),
              QStringLiteral("aiCredentialsPassword"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
