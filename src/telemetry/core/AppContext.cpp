/*
 * Collects what Qt and the build say about the running application and turns it into event
 * properties. current() passes the raw values from running() to make(), which picks the first
 * non-empty candidate for each field or a default. properties() works only from the finished
 * fields.
 */
#include "telemetry/core/AppContext.h"

#include "foundation/config/BundleVersion.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <charconv>

namespace {

// Maps an empty text to nothing, so that value_or() in make() moves on to the next candidate.
std::optional<QString> present(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// A signed decimal 64-bit number: an optional sign and digits only, nothing else, within range.
std::optional<qint64> wholeNumber(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const char* begin = utf8.constData();
    const char* const end = begin + utf8.size();
    // from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+' && ++begin != end && *begin == '-') {
        // Without this, "+-5" would lose its plus sign and from_chars would read the rest as -5. A
        // lone "+" leaves an empty range, which from_chars refuses below.
        return std::nullopt;
    }
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // "12a" parses as 12 but stops before the "a", so it is refused; 9223372036854775808 is one
    // beyond the range and gives an error.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

AppContext::ApplicationInfo AppContext::ApplicationInfo::running()
{
    ApplicationInfo info;
    // The display name belongs to QGuiApplication. Under a plain QCoreApplication, or with no
    // instance, it stays missing and make() falls back to the name.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        info.displayName = QGuiApplication::applicationDisplayName();
    }
    info.name = QCoreApplication::applicationName();
    info.version = QCoreApplication::applicationVersion();
    info.buildNumber = QString::number(BundleVersion::buildNumber());
    return info;
}

AppContext AppContext::make(const QString& package, const std::optional<QString>& applicationName,
                            const ApplicationInfo& info)
{
    return {
        present(applicationName)
            .value_or(present(info.displayName).value_or(present(info.name).value_or(QStringLiteral("Unknown")))),
        package,
        present(info.version).value_or(QStringLiteral("0.0.0")),
        present(info.buildNumber).value_or(QStringLiteral("0")),
    };
}

AppContext AppContext::current(const QString& package, const std::optional<QString>& applicationName)
{
    return make(package, applicationName, ApplicationInfo::running());
}

PropertyMap AppContext::properties() const
{
    // "0042" is sent as the integer 42, while "1.2" stays text.
    const std::optional<qint64> build = wholeNumber(appBuildNumber);
    return {
        {QStringLiteral("application_name"), applicationName},
        {QStringLiteral("package"), package},
        {QStringLiteral("$app_version_string"), appVersionString},
        {QStringLiteral("app_build_number"), build ? PropertyValue(*build) : PropertyValue(appBuildNumber)},
    };
}
