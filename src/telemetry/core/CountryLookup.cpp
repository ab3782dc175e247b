/*
 * Sends one GET and turns its reply into a country code. lookUp starts the request and sets a size
 * limit and a time limit, which both end it through abort(), so success, failure and cut-off all
 * arrive at the one finished handler that calls done. Only a 2xx reply without an error goes on to
 * countryFrom.
 */
#include "telemetry/core/CountryLookup.h"

#include "foundation/json/JsonCoding.h"
#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

CountryLookup::CountryLookup(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_network(new QNetworkAccessManager(this))
{
}

CountryLookup::~CountryLookup() = default;

void CountryLookup::lookUp(const QUrl& url, std::function<void(std::optional<QString>)> done)
{
    QNetworkRequest request(url);
    // Qt's own redirect policy allows no step from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    const QPointer<QNetworkReply> guarded(reply);
    const auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        if (received > maximumReplyBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    // The timer may fire after the reply has been deleted; the QPointer is null by then, so
    // abort() is not called on a dead object.
    m_clock.singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(timeout), reply, [guarded] {
        if (guarded) {
            guarded->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        // A reply without an HTTP status gives 0 here, which the range test below turns into
        // nothing.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || *tooLarge || status < 200 || status > 299) {
            done(std::nullopt);
            return;
        }
        done(countryFrom(reply->read(maximumReplyBytes)));
    });
}

std::optional<QString> CountryLookup::countryFrom(const QByteArray& body)
{
    const std::optional<Json> json = JsonCoding::parse(body);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    const auto country = json->find("country");
    if (country == json->end() || !country->is_string()) {
        return std::nullopt;
    }
    const std::string& text = country->get_ref<const std::string&>();
    // "DE" passes, while "de" and "DEU" give nothing.
    const bool twoCapitals =
        text.size() == 2 && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return twoCapitals ? std::optional(QString::fromLatin1(text.data(), 2)) : std::nullopt;
}
