/*
 * Sends a prompt to the AI palette service as a signed POST and reports the outcome through a
 * completion. sendAISceneRequest() lets makeRequest() build and sign the request, then send()
 * posts it and ties a size limit, a time limit and a finished handler to the reply. The two limits
 * only set a flag in a shared ReplyState and abort. The finished handler alone reads the flags,
 * picks the failure to report or passes the body to AISceneReply, and calls the completion.
 */
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"

#include "foundation/config/ProgramConfiguration.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/ServiceAddress.h"
#include "foundation/requests/Utf8Text.h"
#include "platform/Clock.h"
#include "scenes/ai/AICredentialsFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>

namespace {

using Error = ArtificialIntelligenceConnectorError;

// Log lines name the public entry point, wherever in the exchange they are written.
constexpr const char* sendFunction = "sendAISceneRequest(staging:prompt:maxColors:completionHandler:)";

// The caller passes its own __LINE__, because inside this helper the macro would give the same
// line for every message.
void logNetworkError(int line, const QString& message)
{
    public_os_file_log(LogCategory::Network, LogLevel::Error, __FILE__, line, sendFunction, message);
}

std::optional<QUrl> configuredAddress(const ProgramConfiguration& configuration, ProgramConfiguration::Field field)
{
    const std::optional<QString> text = configuration.required(field);
    if (!text) {
        return std::nullopt;
    }
    // Strict parsing leaves a malformed text as an invalid QUrl instead of letting Qt correct it,
    // so the check below judges what was really configured. An empty refusal text means the
    // address is accepted.
    const QUrl url(*text, QUrl::StrictMode);
    if (const QString refusal = ServiceAddress::refusal(url); !refusal.isEmpty()) {
        public_os_log(LogCategory::Network, LogLevel::Error,
                      QStringLiteral("%1 is not used: %2").arg(ProgramConfiguration::caseName(field), refusal));
        return std::nullopt;
    }
    return url;
}

// "POST <address>", without any user name or password the address may carry.
QString describeRequest(const QNetworkRequest& request, const QByteArray& method)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(method.isEmpty() ? QByteArrayLiteral("GET") : method),
                                       request.url().toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded));
}

// Sorted keys, so "maxColors" comes before "prompt"; indented, as the service's other clients send it.
QByteArray requestBody(const QString& prompt, qint64 maxColors)
{
    const Json body = {{"prompt", JsonCoding::toStdString(prompt)}, {"maxColors", maxColors}};
    // The replace handler puts U+FFFD in place of invalid UTF-8, where dump() would otherwise
    // throw. Other non-ASCII text stays as UTF-8, since the third argument turns escaping off.
    return QByteArray::fromStdString(body.dump(2, ' ', false, Json::error_handler_t::replace));
}

// Records why the connector itself aborted a reply. An aborted reply finishes with Qt's general
// "cancelled" error, so without these flags a timeout and an oversized reply would look alike. The
// lambdas in send() share one instance through a shared_ptr.
struct ReplyState final {
    bool timedOut = false;
    bool tooLarge = false;
};

} // namespace

ArtificialIntelligenceSceneConnector::Endpoints
ArtificialIntelligenceSceneConnector::endpoints(const ProgramConfiguration& configuration)
{
    return {configuredAddress(configuration, &ProgramConfiguration::aiSceneServiceURL),
            configuredAddress(configuration, &ProgramConfiguration::aiSceneServiceStagingURL)};
}

QString ArtificialIntelligenceSceneConnector::errorDomain()
{
    return QStringLiteral("ArtificialIntelligenceSceneConnector");
}

ArtificialIntelligenceSceneConnector::ArtificialIntelligenceSceneConnector(Endpoints endpoints, QString dataFolder,
                                                                           std::optional<QString> credentialsPassword,
                                                                           Clock& clock, QObject* parent)
    : QObject(parent), m_endpoints(std::move(endpoints)), m_dataFolder(std::move(dataFolder)),
      m_credentialsPassword(std::move(credentialsPassword)), m_clock(clock), m_network(new QNetworkAccessManager(this))
{
}

ArtificialIntelligenceSceneConnector::~ArtificialIntelligenceSceneConnector() = default;

std::optional<QUrl> ArtificialIntelligenceSceneConnector::serviceURL(bool staging) const
{
    return staging ? m_endpoints.staging : m_endpoints.production;
}

bool ArtificialIntelligenceSceneConnector::isConfigured(bool staging) const
{
    return serviceURL(staging) && m_credentialsPassword &&
           QFileInfo(QDir(m_dataFolder).filePath(AICredentialsFile::fileName())).isFile();
}

std::optional<ArtificialIntelligenceSceneConnector::SignedRequest>
ArtificialIntelligenceSceneConnector::makeRequest(bool staging, const QString& prompt, qint64 maxColors) const
{
    const std::optional<QUrl> url = serviceURL(staging);
    if (!url) {
        return std::nullopt;
    }
    UrlRequest made{QNetworkRequest(*url), QByteArrayLiteral("POST"), requestBody(prompt, maxColors)};
    made.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    made.request.setRawHeader(QByteArrayLiteral("accept"), QByteArrayLiteral("application/json"));
    made.request.setRawHeader(QByteArrayLiteral("x-request-id"),
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1());

    // Read once and used for both the signature and its header. A second reading could fall in the
    // next second, and the header would then no longer match the signed text.
    const qint64 timestamp = QDateTime::currentSecsSinceEpoch();
    std::variant<QString, Error> key = AICredentialsFile::signingKey(m_dataFolder, m_credentialsPassword, staging);
    if (const Error* error = std::get_if<Error>(&key)) {
        return *error;
    }
    QByteArray keyBytes = std::get<QString>(key).toUtf8();
    // The signature covers the exact body bytes that send() posts later, so the body must not
    // change after this step, not even in its white space.
    const QByteArray hex = signature(keyBytes, timestamp, *made.body);
    // Has to come after signature(), which reads this buffer; wiped earlier, the request would be
    // signed with zeros.
    OPENSSL_cleanse(keyBytes.data(), static_cast<std::size_t>(keyBytes.size()));
    made.request.setRawHeader(QByteArrayLiteral("X-Velbrin-Timestamp"), QByteArray::number(timestamp));
    made.request.setRawHeader(QByteArrayLiteral("X-Velbrin-Signature"), hex);
    return made;
}

QByteArray ArtificialIntelligenceSceneConnector::signature(const QByteArray& key, qint64 timestamp,
                                                           const QByteArray& body)
{
    // For the timestamp 1700000000 and the body {} the signed text is "1700000000.{}".
    const QByteArray message = QByteArray::number(timestamp) + '.' + body;
    // EVP_MAX_MD_SIZE is large enough for any OpenSSL digest. SHA-512 fills 64 bytes, and the
    // reported length cuts the result to these before toHex() makes 128 characters of them.
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    std::size_t length = 0;
    if (EVP_Q_mac(nullptr, OSSL_MAC_NAME_HMAC, nullptr, "SHA512", nullptr, key.constData(),
                  static_cast<std::size_t>(key.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                  static_cast<std::size_t>(message.size()), mac.data(), mac.size(), &length) == nullptr) {
        // Ends the program, unlike a signing key that cannot be obtained, which makeRequest()
        // hands back as an error value.
        qFatal("HMAC-SHA512 is not available from OpenSSL");
    }
    return QByteArray(reinterpret_cast<const char*>(mac.data()), static_cast<qsizetype>(length)).toHex();
}

bool ArtificialIntelligenceSceneConnector::sendAISceneRequest(bool staging, const QString& prompt, qint64 maxColors,
                                                              Completion completion)
{
    std::optional<SignedRequest> request = makeRequest(staging, prompt, maxColors);
    if (!request) {
        return false;
    }
    if (const Error* error = std::get_if<Error>(&*request)) {
        // From the event loop, as every other outcome.
        QTimer::singleShot(0, this, [completion = std::move(completion), error = *error] {
            completion(std::nullopt, std::nullopt, AISceneRequestError(error));
        });
        return true;
    }
    send(std::get<UrlRequest>(*request), std::move(completion));
    return true;
}

void ArtificialIntelligenceSceneConnector::send(const UrlRequest& request, Completion completion)
{
    // The request must carry a body, as makeRequest() always provides. The method is fixed by
    // post() here; request.method only serves the log text.
    QNetworkReply* reply = m_network->post(request.request, *request.body);
    const QPointer<QNetworkReply> guarded(reply);
    const auto state = std::make_shared<ReplyState>();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, state](qint64 received, qint64) {
        // A reply of exactly 1048576 bytes passes and one byte more aborts. The flag is set before
        // abort(), because abort() can emit finished() from within the call, and the handler below
        // must already see the reason.
        if (received > maximumReplyBytes) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    m_clock.singleShot(requestTimeout, reply, [guarded, state] {
        // The timer can fire after the reply has ended. The guarded pointer is null once the reply
        // is deleted, and isRunning() is false when it has finished but still waits for deletion,
        // so a late timer changes nothing.
        if (guarded && guarded->isRunning()) {
            state->timedOut = true;
            guarded->abort();
        }
    });
    // Composed now because the request is only a reference to a local of the caller, which no
    // longer exists when the reply finishes.
    const QString description = describeRequest(request.request, request.method);
    connect(reply, &QNetworkReply::finished, this, [reply, state, description, completion = std::move(completion)] {
        // Deletion waits for the event loop, so the reply can still be read in the rest of this
        // handler.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<TransportError> failed;
        // The connector's own reasons are tested first, since an aborted reply also carries a Qt
        // error and would otherwise pass for a network failure.
        if (state->timedOut) {
            failed = TransportError{errorDomain(),
                                    static_cast<qint64>(ErrorCode::timedOut),
                                    QStringLiteral("The AI API did not answer within %1 s").arg(requestTimeout.count()),
                                    {}};
        } else if (state->tooLarge) {
            failed = TransportError{errorDomain(),
                                    static_cast<qint64>(ErrorCode::replyTooLarge),
                                    QStringLiteral("The AI API's reply is larger than %1 bytes").arg(maximumReplyBytes),
                                    {}};
        } else if (!status.isValid() && reply->error() != QNetworkReply::NoError) {
            // Reached only without an HTTP status. Qt also sets error() for statuses such as 404,
            // but those replies have a status and go on to AISceneReply::handle().
            failed = TransportError{QStringLiteral("QNetworkReply"), reply->error(), reply->errorString(), {}};
        }
        if (failed) {
            logNetworkError(__LINE__, QStringLiteral("got error %1 for %2").arg(failed->text(), description));
            completion(std::nullopt, std::nullopt, AISceneRequestError(*failed));
            return;
        }
        // Neither a status nor an error means the answer did not come over HTTP. The text names
        // the scheme, for example "file reply".
        if (!status.isValid()) {
            completion(std::nullopt, std::nullopt,
                       AISceneRequestError(Error::unknownResponse(reply->url().scheme() + QStringLiteral(" reply"))));
            return;
        }
        // The read is capped too, so the body stays within the limit whatever the progress signals
        // reported.
        const QByteArray body = reply->read(maximumReplyBytes);
        AISceneReply::Outcome outcome = AISceneReply::handle(status.toInt(), body);
        // Points into outcome.error, so it may only be used before the move at the end. It is null
        // when there is no error or one of another type.
        const auto* own = outcome.error ? std::get_if<Error>(&*outcome.error) : nullptr;
        if (own && own->errorCase() == Error::Case::httpError) {
            // The arg() with several arguments fills all markers in one pass, so a "%1" within the
            // service's reply is logged as it stands.
            logNetworkError(__LINE__,
                            QStringLiteral("could not handle request %1: %2 %3")
                                .arg(description, QString::number(status.toInt()), utf8Text(body).value_or(QString())));
        }
        completion(std::move(outcome.colors), outcome.dynamism, std::move(outcome.error));
    });
}
