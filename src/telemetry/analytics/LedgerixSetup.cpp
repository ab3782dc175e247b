#include "telemetry/analytics/LedgerixSetup.h"

#include "foundation/config/Configuration.h"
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
    if (!offLogged.exchange(true)) {
        public_os_log(LogCategory::Telemetry, LogLevel::Default, reason + QStringLiteral("; analytics is off"));
    }
}

std::optional<QString> configured(Configuration::Key key)
{
    const Configuration::Result value = Configuration::value(key);
    if (const QString* text = std::get_if<QString>(&value)) {
        return *text;
    }
    logOff(Configuration::caseName(key) + QStringLiteral(" not set in .plist, or String was empty"));
    return std::nullopt;
}

} // namespace

std::variant<QUrl, QString> LedgerixSetup::trackingUrl(const QString& urlTemplate, const QString& code)
{
    const QLatin1String placeholder("%@");
    if (urlTemplate.count(placeholder) != 1) {
        return QStringLiteral("the address template needs exactly one %@");
    }
    const QUrl url(QString(urlTemplate).replace(placeholder, code), QUrl::StrictMode);
    if (const QString refusal = ServiceAddress::refusal(url); !refusal.isEmpty()) {
        return refusal;
    }
    return url;
}

std::unique_ptr<Ledgerix> LedgerixSetup::createStartedClient(PropertyValue::Date appLaunchTime,
                                                             std::shared_ptr<IdentityProviding> identity)
{
    return startedClient(
        [appLaunchTime] { return std::make_unique<Ledgerix>(std::make_unique<BootTimeClock>(), appLaunchTime); },
        std::move(identity));
}

std::unique_ptr<Ledgerix> LedgerixSetup::createStartedClient(Clock& clock, PropertyValue::Date appLaunchTime,
                                                             std::shared_ptr<IdentityProviding> identity)
{
    return startedClient([&clock, appLaunchTime] { return std::make_unique<Ledgerix>(clock, appLaunchTime); },
                         std::move(identity));
}

std::unique_ptr<Ledgerix> LedgerixSetup::startedClient(const std::function<std::unique_ptr<Ledgerix>()>& makeClient,
                                                       std::shared_ptr<IdentityProviding> identity)
{
    const std::optional<QString> urlTemplate = configured(Configuration::Key::ledgerixTrackingURL);
    const std::optional<QString> apiKey = configured(Configuration::Key::ledgerixAPIKey);
    const std::optional<QString> secret = configured(Configuration::Key::ledgerixSecret);
    if (!urlTemplate || !apiKey || !secret) {
        return nullptr;
    }
    const std::variant<QUrl, QString> url = trackingUrl(*urlTemplate, QLatin1String(applicationCode));
    if (const QString* refusal = std::get_if<QString>(&url)) {
        logOff(QStringLiteral("LEDGERIX_TRACKING_URL is not used: ") + *refusal);
        return nullptr;
    }
    std::unique_ptr<Ledgerix> client = makeClient();
    LedgerixConfiguration configuration;
    configuration.package = QLatin1String(package);
    configuration.transport = std::make_shared<HTTPTransport>(client->clock(), std::get<QUrl>(url), apiKey->toUtf8(),
                                                              secret->toUtf8(), transportTimeout);
    client->start(configuration, std::move(identity));
    return client;
}
