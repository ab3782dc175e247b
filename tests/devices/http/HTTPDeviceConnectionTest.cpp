#include "devices/http/HTTPDeviceConnection.h"

#include "tests/devices/light/LightTestFixture.h"
#include "tests/support/LogCapture.h"

#include <QCoreApplication>
#include <QNetworkReply>

using namespace std::chrono_literals;

namespace {

struct Outcome {
    std::optional<QByteArray> body;
    std::optional<HttpResponse> response;
    std::optional<TransportError> error;
};

struct AnswerCase {
    const char* label;
    std::optional<Fault> fault;
    int status;          // 0: no HTTP answer
    qsizetype bodySize;  // -1: no body; 0: any body
    QString errorDomain; // empty: no error
    qint64 errorCode;
};

} // namespace

// The user-defaults store, the wait helpers and the simulated light of the light tests.
class HTTPDeviceConnectionTest : public LightTestFixture {
protected:
    void SetUp() override
    {
        LightTestFixture::SetUp();
        setDefault(QStringLiteral("httpRequestTimeout"), 10.0);
    }

    std::shared_ptr<DeviceRequest> request(RequestMethod method, const char* path,
                                           std::optional<QByteArray> body = std::nullopt) const
    {
        return std::make_shared<DeviceRequest>(method, QUrl(m_light.baseUrl().toString() + QLatin1String(path)),
                                               std::move(body));
    }

    // Sends and waits for the completion, which must come exactly once.
    Outcome exchange(HTTPDeviceConnection& connection, const std::shared_ptr<DeviceRequest>& sent)
    {
        std::optional<Outcome> outcome;
        int calls = 0;
        EXPECT_TRUE(connection.send(sent, [&outcome, &calls](const std::optional<QByteArray>& body,
                                                             const std::optional<HttpResponse>& response,
                                                             const std::optional<TransportError>& error) {
            ++calls;
            outcome = Outcome{body, response, error};
        }));
        EXPECT_TRUE(waitUntil([&outcome] { return outcome.has_value(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(connection.outstandingRequestCount(), 0);
        return outcome.value_or(Outcome{});
    }

    SimulatedLight& m_light = simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
};

class HTTPAnswerTest : public HTTPDeviceConnectionTest, public testing::WithParamInterface<AnswerCase> {};

// Only a whole answer reaches the caller as an answer; anything cut short is a transport error without body or
// response, logged once.
TEST_P(HTTPAnswerTest, ReachesTheCallerAsReceivedOrAsATransportError)
{
    const AnswerCase& answer = GetParam();
    if (answer.fault) {
        m_light.faults().add(RequestMatch::any(), *answer.fault);
        if (answer.fault->kind == Fault::Kind::Silence) {
            // A light that never answers is given up after a third of a second.
            setDefault(QStringLiteral("httpRequestTimeout"), 0.3);
        }
    }
    HTTPDeviceConnection connection(m_services.services.preferences);
    LogCapture capture;
    const Outcome outcome = exchange(connection, request(RequestMethod::get, "/velbrin/accessory-info"));

    EXPECT_EQ(outcome.response ? outcome.response->statusCode : 0, answer.status);
    if (answer.bodySize < 0) {
        EXPECT_FALSE(outcome.body.has_value());
    } else {
        ASSERT_TRUE(outcome.body.has_value());
        if (answer.bodySize > 0) {
            EXPECT_EQ(outcome.body->size(), answer.bodySize);
        }
    }
    EXPECT_EQ(outcome.error.has_value(), !answer.errorDomain.isEmpty());
    if (outcome.error) {
        EXPECT_EQ(outcome.error->domain, answer.errorDomain);
        EXPECT_EQ(outcome.error->code, answer.errorCode);
        EXPECT_EQ(capture.count(QStringLiteral("got error %1 for GET %2/velbrin/accessory-info")
                                    .arg(outcome.error->text(), m_light.baseUrl().toString())),
                  1);
    } else {
        EXPECT_EQ(capture.count(QStringLiteral("got error")), 0);
        EXPECT_FALSE(outcome.response->headerFields.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HTTPAnswerTest,
    testing::Values(AnswerCase{"whole", std::nullopt, 200, 0, {}, 0},
                    AnswerCase{"notFound", Fault::withStatus(404, QByteArrayLiteral("gone")), 404, 4, {}, 0},
                    AnswerCase{"serverError", Fault::withStatus(500), 500, 0, {}, 0},
                    AnswerCase{"rejected", Fault::withStatus(400, QByteArray()), 400, 0, {}, 0},
                    AnswerCase{"truncatedBody", Fault::truncated(), 200, 0, {}, 0},
                    AnswerCase{"stalled", Fault::stall(50ms), 200, 0, {}, 0},
                    AnswerCase{"largestBody",
                               Fault::oversized(HTTPDeviceConnection::maximumReplySize),
                               200,
                               HTTPDeviceConnection::maximumReplySize,
                               {},
                               0},
                    AnswerCase{"oversized", Fault::oversized(HTTPDeviceConnection::maximumReplySize + 1), 0, -1,
                               QStringLiteral("HTTPDeviceConnection"), 1},
                    AnswerCase{"reset", Fault::reset(), 0, -1, QStringLiteral("QNetworkReply"),
                               QNetworkReply::RemoteHostClosedError},
                    AnswerCase{"silence", Fault::silence(), 0, -1, QStringLiteral("QNetworkReply"),
                               QNetworkReply::OperationCanceledError}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.label); });

TEST_F(HTTPDeviceConnectionTest, LogsTheSendingOfTheListedRequestsWithoutTheirBody)
{
    HTTPDeviceConnection connection(m_services.services.preferences);
    LogCapture capture;
    exchange(connection, request(RequestMethod::put, "/velbrin/lights", QByteArrayLiteral("{\"numberOfLights\":1}")));
    exchange(connection, request(RequestMethod::get, "/velbrin/accessory-info"));
    EXPECT_EQ(capture.count(QStringLiteral("will send request")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("will send request PUT /velbrin/lights ")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("numberOfLights\":1}")), 0);
    ASSERT_EQ(m_light.requests().size(), 2);
    EXPECT_EQ(m_light.requests().at(0).body, QByteArrayLiteral("{\"numberOfLights\":1}"));
}

TEST_F(HTTPDeviceConnectionTest, CancelledRequestsEndAfterTheCallWithAnError)
{
    m_light.faults().add(RequestMatch::any(), Fault::silence(), FaultScript::always);
    HTTPDeviceConnection connection(m_services.services.preferences);
    int ended = 0;
    for (int i = 0; i < 2; ++i) {
        connection.send(request(RequestMethod::get, "/velbrin/lights"),
                        [&ended](const std::optional<QByteArray>&, const std::optional<HttpResponse>& response,
                                 const std::optional<TransportError>& error) {
                            ended += !response && error && error->code == QNetworkReply::OperationCanceledError;
                        });
    }
    ASSERT_TRUE(waitUntil([this] { return m_light.requests().size() == 2; }));
    connection.cancelAllRequests();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(waitUntil([&ended] { return ended == 2; }, 1s));
}

TEST_F(HTTPDeviceConnectionTest, ADestroyedConnectionCallsNobodyBack)
{
    m_light.faults().add(RequestMatch::any(), Fault::stall(50ms));
    bool called = false;
    {
        HTTPDeviceConnection connection(m_services.services.preferences);
        connection.send(request(RequestMethod::get, "/velbrin/lights"),
                        [&called](const std::optional<QByteArray>&, const std::optional<HttpResponse>&,
                                  const std::optional<TransportError>&) { called = true; });
        ASSERT_TRUE(waitUntil([this] { return !m_light.requests().isEmpty(); }));
    }
    settle(150ms);
    EXPECT_FALSE(called);
}

TEST_F(HTTPDeviceConnectionTest, ARefusedConnectionIsATransportError)
{
    const quint16 port = m_light.port();
    m_light.close();
    HTTPDeviceConnection connection(m_services.services.preferences);
    const Outcome outcome = exchange(
        connection, std::make_shared<DeviceRequest>(
                        RequestMethod::get, QUrl(QStringLiteral("http://127.0.0.1:%1/velbrin/lights").arg(port))));
    EXPECT_FALSE(outcome.response.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, QNetworkReply::ConnectionRefusedError);
}
