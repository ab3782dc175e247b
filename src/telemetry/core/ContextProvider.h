#pragma once

#include "telemetry/core/AppContext.h"
#include "telemetry/core/DeviceContext.h"

#include <QMutex>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CountryLookup;

// The context every analytics event carries: the application's, the computer's (once loaded) and the country of the
// public address (once a lookup succeeded; kept in memory only). One provider per analytics start. Reads may come
// from any thread; the lookup is started on the lookup's thread.
class ContextProvider final {
public:
    using DeviceContextSource = std::function<DeviceContext()>;

    ContextProvider(const QString& package, const std::optional<QString>& applicationName,
                    DeviceContextSource deviceContextSource = &DeviceContext::current);
    ~ContextProvider();
    ContextProvider(const ContextProvider&) = delete;
    ContextProvider& operator=(const ContextProvider&) = delete;

    // The lookup's address from the configured "COUNTRY_LOOKUP_URL"; nothing when it is not configured (then no lookup
    // is made) or not acceptable (logged).
    static std::optional<QUrl> lookupUrl(const std::optional<QString>& configured);

    // Gathers the device context and replaces the one held.
    void loadDeviceContext();
    // One lookup at `url`; `done` runs when it is over, whatever came of it. Without an address, `done` runs at once.
    void fetchCountryCode(CountryLookup& lookup, const std::optional<QUrl>& url, std::function<void()> done);

    AppContext appContext() const { return m_appContext; }
    std::optional<DeviceContext> deviceContext() const;
    std::optional<QString> countryCode() const;

    // The four application properties, the nineteen device properties once loaded, and "mp_country_code" once known.
    PropertyMap allProperties() const;

private:
    struct State {
        QMutex mutex;
        std::optional<DeviceContext> deviceContext;
        std::optional<QString> countryCode;
    };

    const AppContext m_appContext;
    const DeviceContextSource m_deviceContextSource;
    // Shared with a lookup in flight, which may end after the provider.
    const std::shared_ptr<State> m_state = std::make_shared<State>();
};
