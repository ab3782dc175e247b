#pragma once

#include "devices/http/HttpExchange.h"
#include "devices/http/HttpRequestForms.h"
#include "devices/http/KeptConnection.h"
#include "foundation/config/Preferences.h"
#include "foundation/requests/RequestSendable.h"

#include <QSet>

class Clock;

// The plain-HTTP transport of one light on the local network. Each request is one HttpExchange on the main thread,
// read within bounds and a deadline. The connection of a finished poll (GET or HEAD) stays open for the light's next
// poll (see KeptConnection) unless the light asked to close it; a request that changes the light, and requests sent
// while another is out, get connections of their own (see HttpExchange for why). No thread is kept per light, and at
// most one idle connection, closed after a short idle time.
//
// A reply counts as an HTTP answer (a response, no error) only when it arrived whole and within bounds; a connection
// that breaks mid-reply, a timeout ("httpRequestTimeout" for the whole exchange), a redirect or a reply past a bound
// reaches the caller as a transport error without body or response, so a half document is never taken for the
// light's state.
class HTTPDeviceConnection final : public RequestSendable {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HTTPDeviceConnection)

public:
    static constexpr qint64 maximumReplySize = HttpReplyParser::maximumBodySize;
    using ErrorCode = HttpExchange::ErrorCode;
    // The error domain of failures found here rather than by the network stack.
    static QString errorDomain() { return HttpExchange::errorDomain(); }

    // Every request's timeout is "httpRequestTimeout" of the preferences as it stands when the request is sent, on
    // the clock, which outlives the connection. With an address (the one discovery resolved the light's host name
    // to), every connection goes there and the host name is never looked up; it stays the requests' Host.
    HTTPDeviceConnection(Preferences preferences, Clock& clock, std::optional<QHostAddress> address = std::nullopt,
                         QObject* parent = nullptr);
    // Drops the outstanding requests without calling their completions.
    ~HTTPDeviceConnection() override;

    bool send(const std::shared_ptr<DeviceRequest>& request, Completion completion) override;

    // Cancels every outstanding request; their completions run afterwards from the event loop with a cancellation
    // error, never inside this call.
    void cancelAllRequests();

    int outstandingRequestCount() const { return static_cast<int>(m_pending.size()); }
    // Whether a connection to the light is kept open for the next request.
    bool keepsConnection() const { return m_kept.isHolding(); }
    // Closes the connection kept for the next request, if any; the next request connects anew.
    void closeKeptConnection() { m_kept.close(); }
    // The address discovery resolved the light's host name to now: new connections go there, and the one kept, which
    // leads to the old address, is closed. Requests under way finish where they are.
    void reachAt(std::optional<QHostAddress> address);

private:
    void finish(HttpExchange* exchange, const DeviceRequest& request, const Completion& completion,
                const HttpExchange::Outcome& outcome);

    Preferences m_preferences;
    Clock& m_clock;
    std::optional<QHostAddress> m_address;
    HttpRequestForms m_forms{m_address};
    QSet<HttpExchange*> m_pending;
    KeptConnection m_kept;
};
