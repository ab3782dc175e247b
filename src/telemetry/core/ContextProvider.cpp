/*
 * Merges application, device and country details into the properties for events. The application
 * part is fixed at construction, while loadDeviceContext() and fetchCountryCode() fill the other
 * two later in a mutex-guarded state. Readers get copies, and allProperties() leaves out whatever
 * has not arrived yet.
 */
#include "telemetry/core/ContextProvider.h"

#include "foundation/logging/Logger.h"
#include "foundation/requests/ServiceAddress.h"
#include "telemetry/core/CountryLookup.h"

ContextProvider::ContextProvider(const QString& package, const std::optional<QString>& applicationName,
                                 DeviceContextSource deviceContextSource)
    : m_appContext(AppContext::current(package, applicationName)), m_deviceContextSource(std::move(deviceContextSource))
{
}

ContextProvider::~ContextProvider() = default;

std::optional<QUrl> ContextProvider::lookupUrl(const std::optional<QString>& configured)
{
    if (!configured) {
        return std::nullopt;
    }
    // StrictMode leaves a malformed address invalid instead of correcting it.
    const QUrl url(*configured, QUrl::StrictMode);
    if (const QString refusal = ServiceAddress::refusal(url); !refusal.isEmpty()) {
        public_os_log(LogCategory::Telemetry, LogLevel::Default,
                      QStringLiteral("COUNTRY_LOOKUP_URL is not used: %1").arg(refusal));
        return std::nullopt;
    }
    return url;
}

void ContextProvider::loadDeviceContext()
{
    // The source runs before the lock is taken, so readers are not held up while it gathers.
    DeviceContext context = m_deviceContextSource();
    QMutexLocker locker(&m_state->mutex);
    m_state->deviceContext = std::move(context);
}

void ContextProvider::fetchCountryCode(CountryLookup& lookup, const std::optional<QUrl>& url,
                                       std::function<void()> done)
{
    if (!url) {
        done();
        return;
    }
    // The callback holds only a weak reference to the state and never touches the provider, which
    // may be gone by then; `done` runs either way.
    lookup.lookUp(*url, [weak = std::weak_ptr<State>(m_state), done = std::move(done)](std::optional<QString> code) {
        // A lookup without a result keeps the country code found earlier.
        if (const std::shared_ptr<State> state = weak.lock(); state && code) {
            QMutexLocker locker(&state->mutex);
            state->countryCode = std::move(code);
        }
        // The lock ended with the block above, so `done` may call countryCode() or allProperties()
        // without deadlocking.
        done();
    });
}

std::optional<DeviceContext> ContextProvider::deviceContext() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->deviceContext;
}

std::optional<QString> ContextProvider::countryCode() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->countryCode;
}

PropertyMap ContextProvider::allProperties() const
{
    // The application context is const, so reading it needs no lock.
    PropertyMap properties = m_appContext.properties();
    QMutexLocker locker(&m_state->mutex);
    if (m_state->deviceContext) {
        for (auto& [key, value] : m_state->deviceContext->properties()) {
            // On an equal key the later source wins: device over application, then the country
            // code over both.
            properties.insert_or_assign(key, value);
        }
    }
    if (m_state->countryCode) {
        properties.insert_or_assign(QStringLiteral("mp_country_code"), *m_state->countryCode);
    }
    return properties;
}
