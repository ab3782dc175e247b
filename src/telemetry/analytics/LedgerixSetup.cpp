/*
 * Builds the analytics client from the program configuration, or returns null when a setting is
 * missing or the tracking address is refused. The createStartedClient overloads differ only in the
 * clock, and each hands startedClient a function that makes the client. That one reads the three
 * settings, has trackingUrl check the address, and only then calls the function, attaches the
 * transport and starts the client. Failures on this path go through logOff, which speaks once per
 * process.
 */
#include "telemetry/analytics/LedgerixSetup.h"

#include "foundation/config/ProgramConfiguration.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/ServiceAddress.h"
#include "platform/BootTimeClock.h"
#include "telemetry/analytics/HTTPTransport.h"
#include "telemetry/analytics/Ledgerix.h"

#include <atomic>

namespace {

// Analytics stays off for the whole run when it is not configured; saying so once is enough.
std::atomic<bool> offLogged{false};

void logOff(const QString& reason)
{
    // exchange sets the flag and returns its old value in one step, so even with several threads
    // only the first caller logs; later reasons are dropped.
    if (!offLogged.exchange(true)) {
        public_os_log(LogCategory::Telemetry, LogLevel::Default, reason + QStringLiteral("; analytics is off"));
    }
}

std::optional<QString> configured(const ProgramConfiguration& configuration, ProgramConfiguration::Field field)
{
    if (!(configuration.*field)) {
        logOff(ProgramConfiguration::caseName(field) + QStringLiteral(" not set in .plist, or String was empty"));
    }
    return configuration.*field;
}

} // namespace

std::variant<QUrl, QString> LedgerixSetup::trackingUrl(const QString& urlTemplate, const QString& code)
{
    const QLatin1String placeholder("%@");
    // Without the placeholder the code would be missing from the address, and with two of them
    // replace would fill in both.
    if (urlTemplate.count(placeholder) != 1) {
        return QStringLiteral("the address template needs exactly one %@");
    }
    // replace works in place, so it gets a copy. A template ending in "/%@/batch" comes out ending
    // in "/vldm/batch" for the code "vldm". Strict parsing makes a malformed address an invalid
    // QUrl instead of repairing it.
    const QUrl url(QString(urlTemplate).replace(placeholder, code), QUrl::StrictMode);
    if (const QString refusal = ServiceAddress::refusal(url); !refusal.isEmpty()) {
        return refusal;
    }
    return url;
}

std::unique_ptr<Ledgerix> LedgerixSetup::createStartedClient(const ProgramConfiguration& configuration,
                                                             PropertyValue::Date appLaunchTime,
                                                             std::shared_ptr<IdentityProviding> identity)
{
    return startedClient(
        [appLaunchTime] { return std::make_unique<Ledgerix>(std::make_unique<BootTimeClock>(), appLaunchTime); },
        configuration, std::move(identity));
}

std::unique_ptr<Ledgerix> LedgerixSetup::createStartedClient(Clock& clock, const ProgramConfiguration& configuration,
                                                             PropertyValue::Date appLaunchTime,
                                                             std::shared_ptr<IdentityProviding> identity)
{
    return startedClient([&clock, appLaunchTime] { return std::make_unique<Ledgerix>(clock, appLaunchTime); },
                         configuration, std::move(identity));
}

std::unique_ptr<Ledgerix> LedgerixSetup::startedClient(const std::function<std::unique_ptr<Ledgerix>()>& makeClient,
                                                       const ProgramConfiguration& configuration,
                                                       std::shared_ptr<IdentityProviding> identity)
{
    // All three are looked up before the test, but only the first missing one in this order can
    // reach the log.
    const std::optional<QString> urlTemplate = configured(configuration, &ProgramConfiguration::ledgerixTrackingURL);
    const std::optional<QString> apiKey = configured(configuration, &ProgramConfiguration::ledgerixAPIKey);
    const std::optional<QString> secret = configured(configuration, &ProgramConfiguration::ledgerixSecret);
    if (!urlTemplate || !apiKey || !secret) {
        return nullptr;
    }
    const std::variant<QUrl, QString> url = trackingUrl(*urlTemplate, QLatin1String(applicationCode));
    if (const QString* refusal = std::get_if<QString>(&url)) {
        logOff(QStringLiteral("LEDGERIX_TRACKING_URL is not used: ") + *refusal);
        return nullptr;
    }
    std::unique_ptr<Ledgerix> client = makeClient();
    LedgerixConfiguration ledgerix;
    ledgerix.package = QLatin1String(package);
    // The transport shares the client's clock, so the client has to exist first. get<QUrl> cannot
    // throw here, as a refusal has already returned.
    ledgerix.transport = std::make_shared<HTTPTransport>(client->clock(), std::get<QUrl>(url), apiKey->toUtf8(),
                                                         secret->toUtf8(), transportTimeout);
    ledgerix.countryLookupURL = configuration.countryLookupURL;
    client->start(ledgerix, std::move(identity));
    return client;
}
