#include "foundation/requests/DeviceRequest.h"

#include <cmath>
#include <limits>

namespace {

const QString contentEncoding = QStringLiteral("Content-Encoding");
const QString deflate = QStringLiteral("deflate");

constexpr double defaultTimeoutSeconds = 60.0;

// QNetworkRequest takes the timeout in whole milliseconds, and 0 there means "never time out". A setting of zero,
// a negative one or one that is not a number would so leave a request to a vanished light hanging for good; such
// a setting keeps the request's own 60 s instead.
int transferTimeoutMilliseconds(double seconds)
{
    if (!(seconds > 0.0)) {
        seconds = defaultTimeoutSeconds;
    }
    const double milliseconds = std::ceil(seconds * 1000.0);
    if (milliseconds >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(milliseconds);
}

} // namespace

DeviceRequest::DeviceRequest(RequestMethod method, QUrl url, std::optional<QByteArray> data)
    : m_method(method), m_url(std::move(url)), m_data(std::move(data))
{
}

bool DeviceRequest::isDeflated() const
{
    return m_headers && m_headers->value(contentEncoding) == deflate;
}

void DeviceRequest::setDeflated(bool deflated)
{
    if (deflated) {
        if (!m_headers) {
            m_headers.emplace();
        }
        m_headers->insert(contentEncoding, deflate);
    } else if (m_headers) {
        m_headers->remove(contentEncoding);
    }
}

std::optional<RequestUrl> DeviceRequest::requestUrl() const
{
    return requestUrlFromRawValue(m_url.path(QUrl::FullyDecoded));
}

UrlRequest DeviceRequest::urlRequest(std::chrono::duration<double> timeout) const
{
    UrlRequest result{QNetworkRequest(m_url), rawValue(m_method).toLatin1(), m_data};
    result.request.setTransferTimeout(transferTimeoutMilliseconds(timeout.count()));
    if (m_headers) {
        for (auto it = m_headers->cbegin(); it != m_headers->cend(); ++it) {
            result.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        }
    }
    return result;
}
