/*
 * Looks a request up by method and URL among the kept kinds and builds its form only on a miss.
 * Requests with a body or header fields bypass the lookup.
 */
#include "devices/http/HttpRequestForms.h"

#include "devices/http/HttpExchange.h"

#include <algorithm>

HttpRequestForms::HttpRequestForms(const std::optional<QHostAddress>& address)
    : m_addressName(address ? std::optional(address->toString()) : std::nullopt)
{
}

HttpRequestForms::Form HttpRequestForms::form(const UrlRequest& request)
{
    if (request.body || !request.request.rawHeaderList().isEmpty()) {
        return formed(request);
    }
    const QUrl& url = request.request.url();
    const auto kept = std::find_if(m_kinds.cbegin(), m_kinds.cend(), [&request, &url](const Kind& kind) {
        return kind.method == request.method && kind.url == url;
    });
    if (kept != m_kinds.cend()) {
        return kept->form;
    }
    Form form = formed(request);
    // Nothing is evicted: with 16 kinds kept, a seventeenth is still formed and returned, but anew
    // on each call.
    if (m_kinds.size() < maximumKinds) {
        m_kinds.push_back({request.method, url, form});
    }
    return form;
}

HttpRequestForms::Form HttpRequestForms::formed(const UrlRequest& request) const
{
    return {HttpExchange::requestHead(request), m_addressName.value_or(request.request.url().host())};
}
