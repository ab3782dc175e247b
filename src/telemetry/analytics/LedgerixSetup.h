#pragma once

#include "telemetry/core/PropertyValue.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

class Clock;
class IdentityProviding;
class Ledgerix;
struct ProgramConfiguration;

// How the program makes its analytics client: the ingestion address, key and secret come from the configuration
// ("LEDGERIX_TRACKING_URL", "LEDGERIX_API_KEY", "LEDGERIX_SECRET"); the rest are this application's fixed settings.
// Without a usable value analytics stays off and the log says so once per process; the program goes on.
class LedgerixSetup final {
public:
    LedgerixSetup() = delete;

    static constexpr const char* package = "com.velbrin.lumidock-mac";
    // Takes the place of the one "%@" of the address template.
    static constexpr const char* applicationCode = "vldm";
    static constexpr std::chrono::seconds transportTimeout{5};

    // The template with its one "%@" replaced by the code, if the result is https or http to a loopback host; else
    // why not.
    static std::variant<QUrl, QString> trackingUrl(const QString& urlTemplate, const QString& code);

    // A started client with the signed HTTP transport to the configured ingestion, timed by the boot-time clock;
    // nothing when analytics is not configured. The caller registers its super properties, identifies the user and
    // marks the client ready. Call it from a thread with an event loop (the main thread).
    static std::unique_ptr<Ledgerix> createStartedClient(const ProgramConfiguration& configuration,
                                                         PropertyValue::Date appLaunchTime,
                                                         std::shared_ptr<IdentityProviding> identity);
    // As above, timed by the given clock, which outlives the client: a test moves it by hand, so the client's bounds
    // (the stop's among them) hold however slowly the test runs.
    static std::unique_ptr<Ledgerix> createStartedClient(Clock& clock, const ProgramConfiguration& configuration,
                                                         PropertyValue::Date appLaunchTime,
                                                         std::shared_ptr<IdentityProviding> identity);

private:
    // Makes the client only when analytics is configured.
    static std::unique_ptr<Ledgerix> startedClient(const std::function<std::unique_ptr<Ledgerix>()>& makeClient,
                                                   const ProgramConfiguration& configuration,
                                                   std::shared_ptr<IdentityProviding> identity);
};
