/*
 * Checks how an application's descriptive values are chosen and how they turn into event
 * properties. One test drives the fallbacks of AppContext::make from a table, two build a context
 * by hand and look at properties(), and the last sets Qt's own application name and version and
 * reads them back through AppContext::current. Contexts are compared whole in the first test, so
 * one differing field fails its row.
 */
#include "telemetry/core/AppContext.h"

#include "foundation/config/BundleVersion.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Info = AppContext::ApplicationInfo;

// Expected back unchanged wherever it is given: unlike the names and versions, it has no fallback.
const QString package = QStringLiteral("com.velbrin.lumidock-mac");

TEST(AppContextTest, NamesAndVersionsFallBackInOrder)
{
    const struct {
        const char* name;
        // Beats both names in info when it is set; nullopt leaves the choice to them.
        std::optional<QString> given;
        // An empty text counts as absent, just as nullopt does: the third row gives an empty
        // display name, version and build and still expects Unknown, 0.0.0 and 0.
        Info info;
        AppContext expected;
    } cases[] = {
        {"display name first",
         std::nullopt,
         {QStringLiteral("Lumidock"), QStringLiteral("lumidock"), QStringLiteral("1.2.0"), QStringLiteral("77")},
         {QStringLiteral("Lumidock"), package, QStringLiteral("1.2.0"), QStringLiteral("77")}},
        {"name without a display name",
         std::nullopt,
         {std::nullopt, QStringLiteral("lumidock"), std::nullopt, std::nullopt},
         {QStringLiteral("lumidock"), package, QStringLiteral("0.0.0"), QStringLiteral("0")}},
        {"neither name",
         std::nullopt,
         {QString(), std::nullopt, QString(), QString()},
         {QStringLiteral("Unknown"), package, QStringLiteral("0.0.0"), QStringLiteral("0")}},
        {"given name wins",
         QStringLiteral("Given"),
         {QStringLiteral("Lumidock"), QStringLiteral("lumidock"), std::nullopt, std::nullopt},
         {QStringLiteral("Given"), package, QStringLiteral("0.0.0"), QStringLiteral("0")}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(AppContext::make(package, entry.given, entry.info), entry.expected) << entry.name;
    }
}

// The build is kept as text and becomes an integer property only if the whole text is at most one
// sign followed by ASCII digits and the value fits a signed 64-bit integer. 9223372036854775807 is
// the largest that fits, so one more stays a string, as do a lone sign, a leading space and an
// empty text.
TEST(AppContextTest, BuildNumberIsAnIntegerOnlyWhenItIsOne)
{
    const struct {
        const char* build;
        PropertyValue expected;
    } cases[] = {
        {"512", 512},
        {"-7", -7},
        {"+5", 5},
        {"0", 0},
        {"9223372036854775807", PropertyValue(qint64{9223372036854775807})},
        {"9223372036854775808", "9223372036854775808"},
        {"512a", "512a"},
        {"1.2.3", "1.2.3"},
        {" 5", " 5"},
        {"+-5", "+-5"},
        {"+", "+"},
        {"", ""},
        {"\xd9\xa5", "\xd9\xa5"}, // an Arabic-Indic five
    };
    for (const auto& entry : cases) {
        const AppContext context{QStringLiteral("Lumidock"), package, QStringLiteral("1.0"),
                                 QString::fromUtf8(entry.build)};
        EXPECT_EQ(context.properties().at(QStringLiteral("app_build_number")), entry.expected) << entry.build;
    }
}

TEST(AppContextTest, PropertiesCarryTheWireKeys)
{
    const AppContext context{QStringLiteral("Lumidock"), package, QStringLiteral("1.2.0"), QStringLiteral("77")};
    // The build text 77 has to arrive as an integer, and comparing whole maps also fails on a key
    // too many.
    const PropertyMap expected = {
        {QStringLiteral("application_name"), "Lumidock"},
        {QStringLiteral("package"), package},
        {QStringLiteral("$app_version_string"), "1.2.0"},
        {QStringLiteral("app_build_number"), 77},
    };
    EXPECT_EQ(context.properties(), expected);
}

TEST(AppContextTest, RunningApplicationIsDescribedByItsOwnNames)
{
    // Name and version are process-wide, have to be set before current() reads them, and stay set
    // after this test.
    QCoreApplication::setApplicationName(QStringLiteral("Lumidock"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    const AppContext context = AppContext::current(package);
    EXPECT_EQ(context.applicationName, QStringLiteral("Lumidock"));
    EXPECT_EQ(context.appVersionString, QStringLiteral("0.1.0"));
    // The build's own number, which the events carry as an integer.
    EXPECT_EQ(context.appBuildNumber, QString::number(BundleVersion::buildNumber()));
    EXPECT_EQ(context.properties().at(QStringLiteral("app_build_number")), PropertyValue(BundleVersion::buildNumber()));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
