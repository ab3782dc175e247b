/*
 * Runs the connector against two local fake services, each checking signatures with its own key,
 * so signing is verified on the receiving side. The fixture seals both keys into a temporary
 * folder, and a test builds its connector from addresses, that folder, a password and a clock
 * moved by hand. A specific reply is queued before the request is sent. The completion fills a
 * Result, and tests wait for it with waitUntil, because it arrives through the event loop.
 */
#include "scenes/ai/ArtificialIntelligenceSceneConnector.h"

#include "foundation/config/ProgramConfiguration.h"
#include "foundation/json/JsonCoding.h"
#include "scenes/ai/AICredentialsFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/aiservice/FakeAISceneService.h"
#include "tests/support/aiservice/TestAICredentials.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Connector = ArtificialIntelligenceSceneConnector;
using Error = ArtificialIntelligenceConnectorError;

const QByteArray password = QByteArrayLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01");
// The two keys have to differ; otherwise a request signed for the wrong service would still pass
// the check.
const QByteArray productionKey = QByteArrayLiteral("production signing key");
const QByteArray stagingKey = QByteArrayLiteral("staging signing key");

// The lighter colour comes first here, so a palette that starts with weight 5 shows that the
// connector's result was sorted.
const QByteArray oneScene = QByteArrayLiteral(R"({"scenes":[{"palette":{"explanation":"Sea","colors":[
    {"weight":1,"color":"#0000FF","description":"deep"},{"weight":5,"color":"#00FFFF","description":"foam"}]},
    "params":{"dynamism":0.6}}]})");

// One request's result, as the completion delivers it.
struct Result {
    // Counts the calls instead of setting a flag, so that tests can wait for the first one and
    // also notice a second.
    int calls = 0;
    std::optional<QList<AISceneColor>> colors;
    std::optional<double> dynamism;
    std::optional<AISceneRequestError> error;

    // The returned function keeps a pointer to this Result, so the Result must stay at its place
    // until the completion has run or can no longer run. Don't return or move it while a request
    // is open.
    Connector::Completion completion()
    {
        return [this](std::optional<QList<AISceneColor>> c, std::optional<double> d,
                      std::optional<AISceneRequestError> e) {
            ++calls;
            colors = std::move(c);
            dynamism = d;
            error = std::move(e);
        };
    }
    // Gives nullopt both without an error and with a transport error; comparing it with an
    // expected Error therefore fails in either case.
    std::optional<Error> ownError() const
    {
        return error && std::holds_alternative<Error>(*error) ? std::optional(std::get<Error>(*error)) : std::nullopt;
    }
};

class ArtificialIntelligenceSceneConnectorTest : public ::testing::Test {
protected:
    // Pastes the keys into the JSON as they are, which works as long as they contain no quote or
    // backslash. The test for missing keys calls this again to restore the file between its rows.
    void SetUp() override
    {
        writeCredentials(QByteArrayLiteral(R"({"signingKey":")") + productionKey +
                         QByteArrayLiteral(R"(","signingKeyStaging":")") + stagingKey + QByteArrayLiteral(R"("})"));
    }

    void writeCredentials(const QByteArray& plaintext) const
    {
        ASSERT_TRUE(writeTestAICredentials(m_data.path(), plaintext, password));
    }

    // The default is the password the file was sealed with; std::nullopt makes a connector without
    // one. The clock is the fixture's, so advancing m_clock later moves the timeouts of a
    // connector that already exists.
    std::unique_ptr<Connector> connector(Connector::Endpoints endpoints,
                                         std::optional<QString> credentialsPassword = QString::fromLatin1(password))
    {
        return std::make_unique<Connector>(std::move(endpoints), m_data.path(), std::move(credentialsPassword),
                                           m_clock);
    }
    std::unique_ptr<Connector> connector() { return connector({m_production.url(), m_staging.url()}); }

    QTemporaryDir m_data;
    ManualClock m_clock;
    FakeAISceneService m_production{productionKey};
    FakeAISceneService m_staging{stagingKey};
};

// The service recomputes the signature over the exact body and timestamp it received, with the key of the service
// the request was meant for.
TEST_F(ArtificialIntelligenceSceneConnectorTest, SignedRequestGetsThePaletteOfTheChosenService)
{
    const auto client = connector();
    // One connector serves both passes, so the choice of key and address has to be made for each
    // request, not when the connector is built.
    for (const bool staging : {false, true}) {
        SCOPED_TRACE(staging);
        FakeAISceneService& service = staging ? m_staging : m_production;
        // Must come before sending, or the fake would have no palette to answer with.
        service.queueReply({200, oneScene});
        Result result;
        // Whole seconds, like the timestamp header: the value sent must lie between this and the
        // time read after the reply.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        ASSERT_TRUE(
            client->sendAISceneRequest(staging, QStringLiteral("A calm sea \"at\" dusk ✓"), 4, result.completion()));
        ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
        EXPECT_EQ(result.calls, 1);
        ASSERT_EQ(service.requests().size(), 1);
        // One entry per request received; a single true means the signature matched the bytes that
        // arrived.
        EXPECT_EQ(service.signatureChecks(), QList<bool>{true});

        const HttpRequest& request = service.requests().first();
        EXPECT_EQ(request.method, QByteArrayLiteral("POST"));
        EXPECT_EQ(request.path, QStringLiteral("/"));
        EXPECT_EQ(request.header("accept"), QByteArrayLiteral("application/json"));
        EXPECT_EQ(request.header("content-type"), QByteArrayLiteral("application/json"));
        // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12, which is the usual text
        // form of a UUID without braces.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                        .match(QString::fromLatin1(request.header("x-request-id")))
                        .hasMatch())
            << request.header("x-request-id").constData();
        // A missing or non-numeric header gives 0 here and so fails the lower bound.
        const qint64 timestamp = request.header("X-Velbrin-Timestamp").toLongLong();
        EXPECT_GE(timestamp, before);
        EXPECT_LE(timestamp, QDateTime::currentSecsSinceEpoch());
        // Compared byte for byte, because the signature covers these exact bytes: keys in
        // alphabetical order, two spaces of indentation and no newline at the end. Quotes in the
        // prompt are escaped, while the check mark stays plain UTF-8.
        EXPECT_EQ(request.body,
                  QByteArrayLiteral("{\n  \"maxColors\": 4,\n  \"prompt\": \"A calm sea \\\"at\\\" dusk ✓\"\n}"));

        ASSERT_FALSE(result.error);
        EXPECT_EQ(result.colors, (QList<AISceneColor>{{5, QStringLiteral("#00FFFF"), QStringLiteral("foam")},
                                                      {1, QStringLiteral("#0000FF"), QStringLiteral("deep")}}));
        EXPECT_EQ(result.dynamism, 0.6);
        // Counts across both services: 1 after the production pass and 2 after the staging pass.
        // Together with the single request on the chosen service, this shows that the other one
        // received nothing extra.
        EXPECT_EQ(m_staging.requests().size() + m_production.requests().size(), staging ? 2 : 1);
    }
}

TEST_F(ArtificialIntelligenceSceneConnectorTest, EveryRequestHasItsOwnId)
{
    const auto client = connector();
    Result first;
    Result second;
    ASSERT_TRUE(client->sendAISceneRequest(false, QStringLiteral("one"), 6, first.completion()));
    // Sent while the first request is still open, so the connector must keep two requests and
    // their completions apart.
    ASSERT_TRUE(client->sendAISceneRequest(false, QStringLiteral("two"), 6, second.completion()));
    // Waits for both in whatever order they finish; what they deliver doesn't matter here, just
    // that the requests arrived.
    ASSERT_TRUE(waitUntil([&] { return first.calls > 0 && second.calls > 0; }));
    ASSERT_EQ(m_production.requests().size(), 2);
    EXPECT_NE(m_production.requests()[0].header("x-request-id"), m_production.requests()[1].header("x-request-id"));
}

// What the service answers reaches the caller as the matching error, after the fake checked the signature.
TEST_F(ArtificialIntelligenceSceneConnectorTest, ServiceErrorsReachTheCaller)
{
    struct Case {
        LightHttpResponse reply;
        Error expected;
    } const cases[] = {
        {{200, QByteArrayLiteral(R"({"scenes":[]})")}, Error::emptyResponse()},
        {{403, QByteArrayLiteral("{}")}, Error::authorizationError(403)},
        {{422, QByteArrayLiteral(R"({"detail":[{"msg":"prompt is empty"}]})")},
         Error::jsonError(QStringLiteral("prompt is empty"))},
        {{500, QByteArrayLiteral("overloaded")}, Error::httpError(500)},
    };
    const auto client = connector();
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.expected.description().toStdString());
        m_production.queueReply(entry.reply);
        // A new capture for each row, so a line logged for one reply isn't counted for the next.
        LogCapture log;
        Result result;
        // An empty prompt is sent like any other; refusing it is left to the service, as the 422
        // row shows.
        ASSERT_TRUE(client->sendAISceneRequest(false, QString(), 6, result.completion()));
        ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
        EXPECT_EQ(result.ownError(), entry.expected);
        EXPECT_EQ(result.colors, std::nullopt);
        EXPECT_EQ(result.dynamism, std::nullopt);
        const int logged = log.count(
            QStringLiteral("could not handle request POST %1: 500 overloaded").arg(m_production.url().toString()));
        // The text searched for names status 500 and its body, so only that row may log it, and
        // only once.
        EXPECT_EQ(logged, entry.reply.status == 500 ? 1 : 0);
    }
    // The fake gathers its checks over the whole loop: four rows, four entries, all true. The
    // errors above were thus answers to correctly signed requests.
    EXPECT_EQ(m_production.signatureChecks(), QList<bool>(std::size(cases), true));
}

TEST_F(ArtificialIntelligenceSceneConnectorTest, AnAddressThatLooksLikeAFormatIsLoggedAsItStands)
{
    // The address comes from the user's configuration; percent-encoded, "%01" reads like a placeholder.
    QUrl address = m_production.url();
    // StrictMode takes the text as already encoded, so %01 stays one encoded byte and its percent
    // sign isn't encoded again.
    address.setPath(QStringLiteral("/scenes%01"), QUrl::StrictMode);
    const auto client = connector({address, m_staging.url()});
    m_production.queueReply({500, QByteArrayLiteral("overloaded")});
    LogCapture log;
    Result result;
    ASSERT_TRUE(client->sendAISceneRequest(false, QString(), 6, result.completion()));
    ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
    // The expected text is joined with + because arg() would treat the %01 inside the address as a
    // place to fill.
    EXPECT_EQ(log.count(QStringLiteral("could not handle request POST ") + address.toString(QUrl::FullyEncoded) +
                        QStringLiteral(": 500 overloaded")),
              1);
}

TEST_F(ArtificialIntelligenceSceneConnectorTest, ASignatureUnderAnotherKeyIsRefused)
{
    // The production key sent to the staging service.
    const auto client = connector({m_staging.url(), m_staging.url()});
    Result result;
    ASSERT_TRUE(client->sendAISceneRequest(false, QStringLiteral("dusk"), 6, result.completion()));
    ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
    // The production slot holds the staging address, so the request is signed with the production
    // key and checked with the staging key. No reply was queued; the 401 below is the fake's
    // answer to the failed check.
    EXPECT_EQ(m_staging.signatureChecks(), QList<bool>{false});
    EXPECT_EQ(result.ownError(), Error::authorizationError(401));
}

// A key that cannot be had switches the feature off for that request with the service's error; nothing is sent,
// nothing ends the program, and no secret reaches the log.
TEST_F(ArtificialIntelligenceSceneConnectorTest, AMissingKeyIsSigningKeyNotFound)
{
    const QString rightPassword = QString::fromLatin1(password);
    struct Case {
        const char* name;
        // Runs after the credentials have been written afresh, so it states only how this row
        // departs from a working setup.
        std::function<void()> prepare;
        std::optional<QString> password;
        bool staging;
    } const cases[] = {
        {"no staging key", [&] { writeCredentials(R"({"signingKey":"production signing key"})"); }, rightPassword,
         true},
        {"no production key", [&] { writeCredentials(R"({"signingKeyStaging":"staging signing key"})"); },
         rightPassword, false},
        {"no password", [] {}, std::nullopt, false},
        {"wrong password", [] {}, QStringLiteral("another password"), true},
        {"no file", [&] { QFile::remove(QDir(m_data.path()).filePath(AICredentialsFile::fileName())); }, rightPassword,
         false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Restores a file with both keys, since the row before may have dropped a key or deleted
        // the file.
        SetUp();
        entry.prepare();
        const auto client = connector({m_production.url(), m_staging.url()}, entry.password);
        LogCapture log;
        Result result;
        // Returns true although nothing will be sent: the call is accepted, and the missing key is
        // reported through the completion.
        ASSERT_TRUE(client->sendAISceneRequest(entry.staging, QStringLiteral("dusk"), 6, result.completion()));
        // A completion that ran inside the call would reach callers before sendAISceneRequest had
        // returned, so its delivery has to wait for the event loop.
        EXPECT_EQ(result.calls, 0) << "the completion runs from the event loop";
        ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.ownError(), Error::signingKeyNotFound());
        // Looks for the real password and both keys in every row, including those where the file
        // was opened and decoded.
        for (const QByteArray& secret : {password, productionKey, stagingKey}) {
            EXPECT_EQ(log.count(QString::fromLatin1(secret)), 0);
        }
    }
    // Checked once after the loop, which covers all rows because the fakes keep every request they
    // received.
    EXPECT_TRUE(m_production.requests().isEmpty());
    EXPECT_TRUE(m_staging.requests().isEmpty());
}

TEST_F(ArtificialIntelligenceSceneConnectorTest, WithoutAnAddressNothingIsSent)
{
    const auto client = connector({m_production.url(), std::nullopt});
    Result result;
    // Unlike a missing key, a missing address is refused at once by the return value, and the
    // completion is never called. A caller must therefore handle false itself and not wait for a
    // result.
    EXPECT_FALSE(client->sendAISceneRequest(true, QStringLiteral("dusk"), 6, result.completion()));
    EXPECT_EQ(client->makeRequest(true, QStringLiteral("dusk"), 6), std::nullopt);
    // Gives a completion that was posted by mistake the chance to run, so that the zero below
    // means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(result.calls, 0);
}

// The prompt's entry is offered only where a request can be made: the service's address, the password and the file.
TEST_F(ArtificialIntelligenceSceneConnectorTest, IsConfiguredWithAnAddressThePasswordAndTheFile)
{
    const auto client = connector({m_production.url(), std::nullopt});
    EXPECT_TRUE(client->isConfigured(false));
    EXPECT_FALSE(client->isConfigured(true)) << "no staging address";
    EXPECT_FALSE(connector({m_production.url(), std::nullopt}, std::nullopt)->isConfigured(false)) << "no password";
    // The same connector said true a moment ago, so isConfigured has to look for the file on each
    // call and not remember an earlier answer.
    ASSERT_TRUE(QFile::remove(QDir(m_data.path()).filePath(AICredentialsFile::fileName())));
    EXPECT_FALSE(client->isConfigured(false)) << "no credentials file";
}

TEST_F(ArtificialIntelligenceSceneConnectorTest, AServiceThatDoesNotAnswerTimesOut)
{
    // The fake accepts the request but keeps its answer back, so the connection stays open and
    // only the clock can end the wait.
    m_production.setHoldReplies(true);
    const auto client = connector();
    LogCapture log;
    Result result;
    ASSERT_TRUE(client->sendAISceneRequest(false, QStringLiteral("dusk"), 6, result.completion()));
    // The clock may move only once the request is on its way; otherwise the test wouldn't show a
    // timeout while waiting for an answer.
    ASSERT_TRUE(waitUntil([&] { return m_production.requests().size() == 1; }));
    // Stops one second short of the limit, where nothing may happen yet. The further second below
    // reaches requestTimeout exactly, and that must be enough.
    m_clock.advance(Connector::requestTimeout - std::chrono::seconds(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(result.calls, 0);
    m_clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
    ASSERT_TRUE(result.error && std::holds_alternative<TransportError>(*result.error));
    const TransportError& error = std::get<TransportError>(*result.error);
    // A timeout is reported under the connector's own domain and code, which tells it apart from
    // errors that the network layer reports.
    EXPECT_EQ(error.domain, Connector::errorDomain());
    EXPECT_EQ(error.code, static_cast<qint64>(Connector::ErrorCode::timedOut));
    EXPECT_EQ(log.count(QStringLiteral("got error %1 for POST %2").arg(error.text(), m_production.url().toString())),
              1);
}

TEST_F(ArtificialIntelligenceSceneConnectorTest, ARefusedConnectionIsTheNetworksError)
{
    // Listening without a port number makes the system pick a free one. Closing the server again
    // leaves a port where nobody listens, so the connection is refused at once instead of timing
    // out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    const auto client = connector({url, std::nullopt});
    Result result;
    ASSERT_TRUE(client->sendAISceneRequest(false, QStringLiteral("dusk"), 6, result.completion()));
    ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
    ASSERT_TRUE(result.error && std::holds_alternative<TransportError>(*result.error));
    // Errors from Qt's network layer pass through with the class name as domain and Qt's own enum
    // value as code.
    EXPECT_EQ(std::get<TransportError>(*result.error).domain, QStringLiteral("QNetworkReply"));
    EXPECT_EQ(std::get<TransportError>(*result.error).code, QNetworkReply::ConnectionRefusedError);
}

TEST_F(ArtificialIntelligenceSceneConnectorTest, TheConfigurationGivesTheAddresses)
{
    struct Case {
        const char* value;
        std::optional<QUrl> expected;
    } const cases[] = {
        {"https://ai.example.invalid/v1/scenes", QUrl(QStringLiteral("https://ai.example.invalid/v1/scenes"))},
        {"http://127.0.0.1:8080", QUrl(QStringLiteral("http://127.0.0.1:8080"))},
        {"http://localhost:8080", QUrl(QStringLiteral("http://localhost:8080"))},
        {"http://ai.example.invalid", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.value ? entry.value : "unset");
        ProgramConfiguration configuration;
        // The unset row leaves both fields as a new configuration has them, which is a different
        // case from setting them to an empty text.
        if (entry.value) {
            configuration.aiSceneServiceURL = QString::fromLatin1(entry.value);
            configuration.aiSceneServiceStagingURL = QString::fromLatin1(entry.value);
        }
        // Both fields hold the same value, so one expectation checks that staging follows the same
        // rules as production.
        const Connector::Endpoints endpoints = Connector::endpoints(configuration);
        EXPECT_EQ(endpoints.production, entry.expected);
        EXPECT_EQ(endpoints.staging, entry.expected);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
