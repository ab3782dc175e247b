#pragma once

#include "foundation/requests/UrlRequest.h"
#include "scenes/ai/AISceneReply.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

class Clock;
struct ProgramConfiguration;
class QNetworkAccessManager;

// The client of the AI palette service: posts a prompt and the most colours the scene can use as a signed JSON
// request and hands back the palette the service proposes, weighted colours and a dynamism.
//
// Each request is signed with HMAC-SHA512 over "<seconds since 1970>.<body>" under the signing key of the chosen
// service (production or staging), read afresh from the sealed credentials file of the data folder for every
// request, opened with the configured password ("AI_CREDENTIALS_PASSWORD"). The service addresses come from the
// configuration ("AI_SCENE_SERVICE_URL", "AI_SCENE_SERVICE_STAGING_URL"): https, or plain http to a loopback host.
// Whatever is missing turns the feature off rather than ending the program: no address means no request, and a key that
// cannot be obtained reaches the caller as signingKeyNotFound. Keys and password never reach the log.
//
// Main thread only: replies are handled on its event loop, and every request that was started ends within
// `requestTimeout` on the clock.
class ArtificialIntelligenceSceneConnector final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArtificialIntelligenceSceneConnector)

public:
    // The longest prompt; the prompt sheet cuts longer input, the connector sends what it is given.
    static constexpr int maxPromptLength = 120;
    static constexpr std::chrono::seconds requestTimeout{60};
    // A palette is a few hundred bytes; a longer reply is not the service's.
    static constexpr qint64 maximumReplyBytes = 1024 * 1024;

    // The base addresses of the two services; a request goes to the address itself, without a path.
    struct Endpoints final {
        std::optional<QUrl> production;
        std::optional<QUrl> staging;
    };
    // The configured addresses; one that is missing or refused is absent, and the log says why.
    static Endpoints endpoints(const ProgramConfiguration& configuration);

    // "ArtificialIntelligenceSceneConnector": the domain of the failures found here rather than by the network.
    static QString errorDomain();
    enum class ErrorCode { timedOut = 1, replyTooLarge = 2 };

    // colors and dynamism, or the error; exactly one call per started request, on the main thread.
    using Completion = std::function<void(std::optional<QList<AISceneColor>> colors, std::optional<double> dynamism,
                                          std::optional<AISceneRequestError> error)>;
    // A signed request, or why none could be signed.
    using SignedRequest = std::variant<UrlRequest, ArtificialIntelligenceConnectorError>;

    // dataFolder holds the credentials file, which the password opens (none: no request can be signed).
    ArtificialIntelligenceSceneConnector(Endpoints endpoints, QString dataFolder,
                                         std::optional<QString> credentialsPassword, Clock& clock,
                                         QObject* parent = nullptr);
    ~ArtificialIntelligenceSceneConnector() override;

    std::optional<QUrl> serviceURL(bool staging) const;
    // Whether the chosen service can be asked at all: it has an address, the credentials' password is configured and
    // the credentials file is in the data folder. Whether the file opens shows only when a request is signed. Nothing
    // is logged, so the interface may ask as often as it shows the prompt's entry.
    bool isConfigured(bool staging) const;

    // Nothing when the chosen service has no address.
    std::optional<SignedRequest> makeRequest(bool staging, const QString& prompt, qint64 maxColors) const;

    // False, without calling the completion, when the chosen service has no address. Otherwise true: the
    // completion runs later from the event loop, with signingKeyNotFound when the request could not be signed.
    bool sendAISceneRequest(bool staging, const QString& prompt, qint64 maxColors, Completion completion);

    // The lowercase hexadecimal HMAC-SHA512 of "<timestamp>.<body>" under the key.
    static QByteArray signature(const QByteArray& key, qint64 timestamp, const QByteArray& body);

private:
    void send(const UrlRequest& request, Completion completion);

    Endpoints m_endpoints;
    QString m_dataFolder;
    std::optional<QString> m_credentialsPassword;
    Clock& m_clock;
    QNetworkAccessManager* m_network;
};
