#include "devices/http/HTTPDeviceConnection.h"

#include "foundation/logging/Logger.h"

HTTPDeviceConnection::HTTPDeviceConnection(Preferences preferences, Clock& clock, std::optional<QHostAddress> address,
                                           QObject* parent)
    : RequestSendable(parent), m_preferences(preferences), m_clock(clock), m_address(std::move(address)), m_kept(clock)
{
}

HTTPDeviceConnection::~HTTPDeviceConnection()
{
    // The owner is going away: its pending replies must not reach it, so the exchanges go before they end.
    const QList<HttpExchange*> exchanges = m_pending.values();
    m_pending.clear();
    qDeleteAll(exchanges);
}

bool HTTPDeviceConnection::send(const std::shared_ptr<DeviceRequest>& request, Completion completion)
{
    if (isInSendLogList(*request)) {
        logWillSendRequest(*request, std::nullopt);
    }
    const UrlRequest sent = request->urlRequest(m_preferences.seconds(DefaultsKey::httpRequestTimeout));
    HttpRequestForms::Form form = m_forms.form(sent);
    auto* exchange = new HttpExchange(sent, std::move(form.head), m_clock, m_address, this);
    QTcpSocket* open = nullptr;
    if (exchange->sharesConnections()) {
        open = m_kept.take(form.peerName, static_cast<quint16>(sent.request.url().port(80)));
    }
    m_pending.insert(exchange);
    exchange->start([this, exchange, request, completion = std::move(completion)](
                        const HttpExchange::Outcome& outcome) { finish(exchange, *request, completion, outcome); },
                    open);
    return true;
}

void HTTPDeviceConnection::reachAt(std::optional<QHostAddress> address)
{
    m_address = std::move(address);
    // What was worked out for requests names the old address.
    m_forms = HttpRequestForms(m_address);
    m_kept.close();
}

void HTTPDeviceConnection::cancelAllRequests()
{
    for (HttpExchange* exchange : std::as_const(m_pending)) {
        exchange->cancel();
    }
}

void HTTPDeviceConnection::finish(HttpExchange* exchange, const DeviceRequest& request, const Completion& completion,
                                  const HttpExchange::Outcome& outcome)
{
    m_pending.remove(exchange);
    if (QTcpSocket* open = exchange->takeOpenConnection()) {
        m_kept.keep(open);
        // At once: a deleteLater() for each of a light's requests would cost the event loop a wake-up and a turn.
        delete exchange;
    } else {
        // Its socket may be inside one of its own signals right now, and the completion may end this connection.
        exchange->setParent(nullptr);
        exchange->deleteLater();
    }
    if (outcome.error) {
        LD_LOG(Error, Network,
               QStringLiteral("got error %1 for %2").arg(outcome.error->text(), requestDescription(request)));
    }
    completion(outcome.body, outcome.response, outcome.error);
}
