#include "devices/http/HTTPDeviceConnection.h"

#include "foundation/logging/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/lightsim/HostileLight.h"
#include "tests/support/lightsim/SimulatedLight.h"
#include "tests/support/lightsim/SimulatedProduct.h"

#include <QCoreApplication>
#include <QNetworkReply>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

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

// The user-defaults store, the wait helpers and the simulated light of the light tests.
class HTTPDeviceConnectionTest : public LightTestFixture {
protected:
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
        EXPECT_TRUE(m_rig.advanceUntil([&outcome] { return outcome.has_value(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(connection.outstandingRequestCount(), 0);
        return outcome.value_or(Outcome{});
    }

    SimulatedLight& m_light = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN1"));
};

class HTTPAnswerTest : public HTTPDeviceConnectionTest, public testing::WithParamInterface<AnswerCase> {};

// Only a whole answer reaches the caller as an answer; anything cut short is a transport error without body or
// response, logged once.
TEST_P(HTTPAnswerTest, ReachesTheCallerAsReceivedOrAsATransportError)
{
    const AnswerCase& answer = GetParam();
    if (answer.fault) {
        m_light.faults().add(RequestMatch::any(), *answer.fault);
    }
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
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

// A light is reached at the address discovery resolved, under its host name: the name is never looked up (one of a
// light that has just left keeps the resolver busy for seconds, and the program's end waits for every lookup under
// way), and it stays the requests' Host. Polls still share one connection.
TEST_F(HTTPDeviceConnectionTest, ALightIsReachedAtItsResolvedAddressUnderItsHostName)
{
    const QString hostName = QStringLiteral("gone-light.invalid");
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock, m_light.address());
    QUrl base = m_light.baseUrl();
    base.setHost(hostName);
    const auto to = [&base](RequestMethod method, const char* path, std::optional<QByteArray> body = std::nullopt) {
        return std::make_shared<DeviceRequest>(method, QUrl(base.toString() + QLatin1String(path)), std::move(body));
    };
    for (const std::shared_ptr<DeviceRequest>& sent :
         {to(RequestMethod::get, "/velbrin/lights"), to(RequestMethod::get, "/velbrin/accessory-info"),
          to(RequestMethod::put, "/velbrin/lights", QByteArrayLiteral("{\"numberOfLights\":1}"))}) {
        const Outcome outcome = exchange(connection, sent);
        EXPECT_FALSE(outcome.error.has_value()) << outcome.error->text().toStdString();
        EXPECT_TRUE(outcome.response.has_value()) << "the light answered";
    }
    ASSERT_EQ(m_light.requests().size(), 3);
    const QByteArray expectedHost = hostName.toLatin1() + ':' + QByteArray::number(m_light.port());
    for (const RecordedRequest& received : m_light.requests()) {
        QByteArrayList hosts;
        for (const auto& [name, value] : received.headers) {
            if (name.compare("Host", Qt::CaseInsensitive) == 0) {
                hosts.append(value);
            }
        }
        EXPECT_EQ(hosts, QByteArrayList{expectedHost}) << received.path.toStdString();
    }
    EXPECT_EQ(m_light.acceptedConnectionCount(), 2) << "the polls' connection, and the change's own";
}

// The head as the light received it: the request line, then the header fields in their order.
QByteArrayList receivedHead(const RecordedRequest& received)
{
    QByteArrayList head{received.method + ' ' + received.path.toLatin1()};
    for (const auto& [name, value] : received.headers) {
        head.append(name + ": " + value);
    }
    return head;
}

// A connection works out the head and the peer of a kind of request once, for every later request of that kind. A
// request to another address (a light that moved) or another port is a kind of its own: it reaches its own light,
// with its own Host, never over the connection kept for the other; the first kind still goes where it went.
TEST_F(HTTPDeviceConnectionTest, ARequestToAnotherAddressOrPortReachesItsOwnLightWithItsOwnHost)
{
    SimulatedLight& moved =
        m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN2"), QStringLiteral("127.0.0.2"));
    SimulatedLight& otherPort = m_rig.simulate(QStringLiteral("Vantor"), QStringLiteral("SN3"));
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    for (SimulatedLight* light : {&m_light, &m_light, &moved, &otherPort, &m_light}) {
        const qsizetype before = light->requests().size();
        const Outcome outcome = exchange(
            connection, std::make_shared<DeviceRequest>(
                            RequestMethod::get, QUrl(light->baseUrl().toString() + QStringLiteral("/velbrin/lights"))));
        EXPECT_FALSE(outcome.error.has_value()) << outcome.error->text().toStdString();
        ASSERT_EQ(light->requests().size(), before + 1) << light->baseUrl().toString().toStdString();
        const QByteArray host = light->address().toString().toLatin1() + ':' + QByteArray::number(light->port());
        EXPECT_EQ(receivedHead(light->requests().last()),
                  (QByteArrayList{"GET /velbrin/lights", "Host: " + host, "Accept-Encoding: gzip, deflate"}));
    }
    EXPECT_EQ(m_light.acceptedConnectionCount() + moved.acceptedConnectionCount() + otherPort.acceptedConnectionCount(),
              4)
        << "one connection for each time the light changed";
}

// A light handed the address it came back at is reached there under the same host name, and its polls share one
// connection to the new place as they shared the one to the old.
TEST_F(HTTPDeviceConnectionTest, ALightHandedANewAddressSharesItsConnectionThere)
{
    SimulatedLight there(*SimulatedProduct::named(QStringLiteral("Vantor")), QStringLiteral("SN1"));
    ASSERT_TRUE(there.listen(QHostAddress(QStringLiteral("127.0.0.2")), m_light.port()))
        << there.errorString().toStdString();
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock, m_light.address());
    QUrl lights = m_light.baseUrl();
    lights.setHost(QStringLiteral("moving-light.invalid"));
    lights.setPath(QStringLiteral("/velbrin/lights"));
    const auto poll = [&lights] { return std::make_shared<DeviceRequest>(RequestMethod::get, lights); };
    EXPECT_FALSE(exchange(connection, poll()).error.has_value());

    connection.reachAt(there.address());
    for (int polls = 0; polls < 2; ++polls) {
        const Outcome outcome = exchange(connection, poll());
        EXPECT_FALSE(outcome.error.has_value()) << outcome.error->text().toStdString();
    }
    EXPECT_EQ(m_light.requests().size(), 1);
    EXPECT_EQ(there.requests().size(), 2);
    EXPECT_EQ(there.acceptedConnectionCount(), 1) << "the polls at the new address share one connection";
}

// Going to the resolved address, each request carries the host name of its own URL, and each change the length of
// its own body, whatever went out before it to the same path.
TEST_F(HTTPDeviceConnectionTest, EachRequestCarriesTheHostNameOfItsUrlAndTheLengthOfItsBody)
{
    struct Sent {
        const char* hostName;
        RequestMethod method;
        std::optional<QByteArray> body;
        QByteArrayList head; // after the request line and Host
    };
    const QByteArrayList accepted{"Accept-Encoding: gzip, deflate"};
    const std::vector<Sent> table{
        {"first.invalid", RequestMethod::get, std::nullopt, accepted},
        {"second.invalid", RequestMethod::get, std::nullopt, accepted},
        {"first.invalid", RequestMethod::get, std::nullopt, accepted},
        {"first.invalid", RequestMethod::put, QByteArrayLiteral("{}"), accepted + QByteArrayList{"Content-Length: 2"}},
        {"first.invalid", RequestMethod::put, QByteArrayLiteral("{\"numberOfLights\":1}"),
         accepted + QByteArrayList{"Content-Length: 20"}},
        {"second.invalid", RequestMethod::put, QByteArrayLiteral("{}"), accepted + QByteArrayList{"Content-Length: 2"}},
    };
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock, m_light.address());
    for (const Sent& sent : table) {
        QUrl url = m_light.baseUrl();
        url.setHost(QLatin1String(sent.hostName));
        url.setPath(QStringLiteral("/velbrin/lights"));
        exchange(connection, std::make_shared<DeviceRequest>(sent.method, url, sent.body));
        const QByteArray method = sent.method == RequestMethod::get ? "GET" : "PUT";
        const QByteArray host = "Host: " + QByteArray(sent.hostName) + ':' + QByteArray::number(m_light.port());
        EXPECT_EQ(receivedHead(m_light.requests().last()),
                  QByteArrayList{method + " /velbrin/lights"} + QByteArrayList{host} + sent.head)
            << sent.hostName;
    }
    EXPECT_EQ(m_light.requests().size(), static_cast<qsizetype>(table.size()));
}

TEST_F(HTTPDeviceConnectionTest, LogsTheSendingOfTheListedRequestsWithoutTheirBody)
{
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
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
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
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
        HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
        connection.send(request(RequestMethod::get, "/velbrin/lights"),
                        [&called](const std::optional<QByteArray>&, const std::optional<HttpResponse>&,
                                  const std::optional<TransportError>&) { called = true; });
        ASSERT_TRUE(waitUntil([this] { return !m_light.requests().isEmpty(); }));
    }
    m_rig.settle(150ms);
    EXPECT_FALSE(called);
}

// The whole exchange is bounded by "httpRequestTimeout" on the light's clock: not given up a moment sooner, and given
// up as soon as the clock reaches it, however little real time has passed.
TEST_F(HTTPDeviceConnectionTest, ASilentLightIsGivenUpWhenTheClockReachesTheTimeout)
{
    m_light.faults().add(RequestMatch::any(), Fault::silence());
    m_rig.setDefault(QStringLiteral("httpRequestTimeout"), 4.0);
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    std::optional<TransportError> failure;
    bool ended = false;
    connection.send(request(RequestMethod::get, "/velbrin/lights"),
                    [&](const std::optional<QByteArray>&, const std::optional<HttpResponse>&,
                        const std::optional<TransportError>& error) {
                        ended = true;
                        failure = error;
                    });
    ASSERT_TRUE(waitUntil([this] { return !m_light.requests().isEmpty(); }));

    m_rig.settle(3900ms);
    EXPECT_FALSE(ended);
    m_rig.settle(100ms);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(connection.outstandingRequestCount(), 0);
}

TEST_F(HTTPDeviceConnectionTest, ARefusedConnectionIsATransportError)
{
    const quint16 port = m_light.port();
    m_light.close();
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    const Outcome outcome = exchange(
        connection, std::make_shared<DeviceRequest>(
                        RequestMethod::get, QUrl(QStringLiteral("http://127.0.0.1:%1/velbrin/lights").arg(port))));
    EXPECT_FALSE(outcome.response.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, QNetworkReply::ConnectionRefusedError);
}

struct HostileCase {
    const char* label;
    HostileLight::Mode mode;
    HTTPDeviceConnection::ErrorCode code;
};

class HTTPHostileTest : public HTTPDeviceConnectionTest, public testing::WithParamInterface<HostileCase> {};

// Whatever a device on the network sends, the request ends as a transport error of that device within the request's
// timeout, and the connection to it is dropped.
TEST_P(HTTPHostileTest, EndsAsATransportErrorAndDropsTheConnection)
{
    const HostileCase& hostile = GetParam();
    HostileLight device(hostile.mode);
    device.setRedirectTarget(QUrl(m_light.baseUrl().toString() + QStringLiteral("/velbrin/lights")));
    device.setInflatedSize(HTTPDeviceConnection::maximumReplySize * 4);
    ASSERT_TRUE(device.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    LogCapture capture;

    const Outcome outcome =
        exchange(connection,
                 std::make_shared<DeviceRequest>(RequestMethod::put,
                                                 QUrl(device.baseUrl().toString() + QStringLiteral("/velbrin/lights")),
                                                 QByteArrayLiteral("{\"numberOfLights\":1}")));

    EXPECT_FALSE(outcome.response.has_value());
    EXPECT_FALSE(outcome.body.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain, HTTPDeviceConnection::errorDomain());
    EXPECT_EQ(outcome.error->code, static_cast<qint64>(hostile.code));
    EXPECT_EQ(capture.count(QStringLiteral("got error")), 1);
    EXPECT_EQ(device.requestCount(), 1);
    // A redirect is never followed: the other light hears nothing.
    EXPECT_TRUE(m_light.requests().isEmpty());
    EXPECT_TRUE(waitUntil([&device] { return device.openConnectionCount() == 0; }, 2s));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, HTTPHostileTest,
    testing::Values(
        HostileCase{"redirect", HostileLight::Mode::Redirect, HTTPDeviceConnection::ErrorCode::redirected},
        HostileCase{"endlessBody", HostileLight::Mode::EndlessBody, HTTPDeviceConnection::ErrorCode::replyTooLarge},
        HostileCase{"inflatingBody", HostileLight::Mode::InflatingBody, HTTPDeviceConnection::ErrorCode::replyTooLarge},
        HostileCase{"headerFlood", HostileLight::Mode::HeaderFlood, HTTPDeviceConnection::ErrorCode::replyTooLarge},
        HostileCase{"longHeader", HostileLight::Mode::LongHeader, HTTPDeviceConnection::ErrorCode::replyTooLarge}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

// With every descriptor of the process in use, a request fails as a transport error of that one light, and the next
// one succeeds once descriptors are free again.
TEST_F(HTTPDeviceConnectionTest, RunningOutOfDescriptorsFailsOnlyTheRequest)
{
    // Every request needs a descriptor of its own.
    m_light.setKeepsConnections(false);
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    // The first exchange starts the network thread, as the program's first light does.
    ASSERT_FALSE(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).error.has_value());
    // The log's writer thread is running before the descriptors run out: UndefinedBehaviorSanitizer checks a type it
    // meets for the first time through a pipe, and without a descriptor it reports a thread starting meanwhile as a
    // corrupt object. A line handled by the writer shows it running; with nothing logged yet, a flush would not wait.
    public_os_log(LogCategory::Network, LogLevel::Debug, QStringLiteral("The descriptors run out next"));
    ASSERT_TRUE(Logger::flush());
    // The first exchange lets go of its socket later; released after the descriptors were counted out, it would
    // leave the starved request one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> filler;
    for (int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC); descriptor >= 0;
         descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
        filler.push_back(descriptor);
    }
    const Outcome starved = exchange(connection, request(RequestMethod::get, "/velbrin/lights"));
    for (const int descriptor : filler) {
        ::close(descriptor);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(starved.response.has_value());
    EXPECT_TRUE(starved.error.has_value());
    EXPECT_FALSE(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).error.has_value());
}

// A light's polls, one after another, travel over one connection, which stays open for the next. A write goes out
// on a connection of its own, closed after its answer, and leaves the kept one in place.
TEST_F(HTTPDeviceConnectionTest, PollsShareOneConnectionAndAWriteGetsItsOwn)
{
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    EXPECT_EQ(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).response->statusCode, 200);
    // Refused: an answer all the same, which would leave the connection open.
    EXPECT_EQ(exchange(connection, request(RequestMethod::put, "/velbrin/lights", QByteArrayLiteral("{}")))
                  .response->statusCode,
              400);
    EXPECT_EQ(m_light.acceptedConnectionCount(), 2);
    // Missing: an answer too.
    m_light.faults().add(RequestMatch::any(), Fault::withStatus(404));
    EXPECT_EQ(exchange(connection, request(RequestMethod::get, "/velbrin/settings")).response->statusCode, 404);
    EXPECT_EQ(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).response->statusCode, 200);

    EXPECT_EQ(m_light.requests().size(), 4);
    EXPECT_EQ(m_light.acceptedConnectionCount(), 2);
    EXPECT_TRUE(connection.keepsConnection());
    EXPECT_TRUE(waitUntil([this] { return m_light.openConnectionCount() == 1; }));
}

// Requests out at the same time each need a connection; once they are answered, one stays open and the others
// are closed.
TEST_F(HTTPDeviceConnectionTest, RequestsOutTogetherLeaveOneConnectionOpen)
{
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    int answered = 0;
    for (const char* path : {"/velbrin/lights", "/velbrin/settings", "/velbrin/accessory-info"}) {
        connection.send(request(RequestMethod::get, path),
                        [&answered](const std::optional<QByteArray>&, const std::optional<HttpResponse>& response,
                                    const std::optional<TransportError>&) { answered += response.has_value(); });
    }
    ASSERT_TRUE(m_rig.advanceUntil([&answered] { return answered == 3; }));
    EXPECT_EQ(m_light.acceptedConnectionCount(), 3);
    EXPECT_TRUE(waitUntil([this] { return m_light.openConnectionCount() == 1; }));
    EXPECT_FALSE(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).error.has_value());
    EXPECT_EQ(m_light.acceptedConnectionCount(), 3);
}

// An idle connection holds a descriptor on both sides: it is closed once unused for twenty seconds of the clock, and
// the next request connects anew.
TEST_F(HTTPDeviceConnectionTest, AnIdleConnectionIsClosedAfterTwentySeconds)
{
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    exchange(connection, request(RequestMethod::get, "/velbrin/lights"));
    m_rig.settle(19900ms);
    EXPECT_TRUE(connection.keepsConnection());
    EXPECT_EQ(m_light.openConnectionCount(), 1);

    m_rig.settle(100ms);
    EXPECT_FALSE(connection.keepsConnection());
    EXPECT_TRUE(waitUntil([this] { return m_light.openConnectionCount() == 0; }));
    EXPECT_FALSE(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).error.has_value());
    EXPECT_EQ(m_light.acceptedConnectionCount(), 2);
}

// When the light drops its connections, and the request sent.
struct DropCase {
    enum class Moment {
        beforeTheEventLoopSawIt, // the kernel knows, the event loop not yet
        afterTheEventLoopSawIt,
        asTheRequestGoesOut, // the request is handed over, not yet on the wire
    };
    const char* label;
    Moment moment;
    RequestMethod method;
};
using DropMoment = DropCase::Moment;

class HTTPDroppedConnectionTest : public HTTPDeviceConnectionTest, public testing::WithParamInterface<DropCase> {};

// A light drops its idle connections (a restart, as after a firmware upload, or its own idle limit) at any moment.
// The next request succeeds as it would have on a fresh connection, and reaches the light exactly once: a write
// never relies on the kept connection, and a poll that went out on a dead one is sent again.
TEST_P(HTTPDroppedConnectionTest, ARequestSucceedsWhenTheLightDropsItsKeptConnection)
{
    const DropCase& c = GetParam();
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    ASSERT_FALSE(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).error.has_value());
    const int accepted = m_light.acceptedConnectionCount();
    const bool put = c.method == RequestMethod::put;
    const QByteArray method = put ? "PUT" : "GET";
    const qsizetype earlier = m_light.requestsTo(method, QStringLiteral("/velbrin/lights")).size();

    std::optional<Outcome> outcome;
    const auto send = [&] {
        connection.send(request(c.method, "/velbrin/lights",
                                put ? std::optional(QByteArrayLiteral("{\"numberOfLights\":1}")) : std::nullopt),
                        [&outcome](const std::optional<QByteArray>& body, const std::optional<HttpResponse>& response,
                                   const std::optional<TransportError>& error) {
                            outcome = Outcome{body, response, error};
                        });
    };
    if (c.moment == DropMoment::asTheRequestGoesOut) {
        send();
        m_light.dropConnections();
    } else {
        m_light.dropConnections();
        if (c.moment == DropMoment::afterTheEventLoopSawIt) {
            EXPECT_TRUE(waitUntil([&connection] { return !connection.keepsConnection(); }));
        }
        send();
    }
    ASSERT_TRUE(m_rig.advanceUntil([&outcome] { return outcome.has_value(); }));

    EXPECT_FALSE(outcome->error.has_value()) << outcome->error->text().toStdString();
    EXPECT_EQ(m_light.requestsTo(method, QStringLiteral("/velbrin/lights")).size(), earlier + 1);
    EXPECT_EQ(m_light.acceptedConnectionCount(), accepted + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HTTPDroppedConnectionTest,
    testing::Values(DropCase{"putBeforeTheEventLoopSawIt", DropMoment::beforeTheEventLoopSawIt, RequestMethod::put},
                    DropCase{"putAfterTheEventLoopSawIt", DropMoment::afterTheEventLoopSawIt, RequestMethod::put},
                    DropCase{"putAsItGoesOut", DropMoment::asTheRequestGoesOut, RequestMethod::put},
                    DropCase{"getBeforeTheEventLoopSawIt", DropMoment::beforeTheEventLoopSawIt, RequestMethod::get},
                    DropCase{"getAsItGoesOut", DropMoment::asTheRequestGoesOut, RequestMethod::get}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.label); });

struct RetryCase {
    const char* label;
    bool overKeptConnection; // an earlier request left the connection open
    Fault fault;
    int times;
    RequestMethod method;
    bool answered;
    int attempts; // the requests the light receives for the faulted one
    int connections;
};

class HTTPRetryTest : public HTTPDeviceConnectionTest, public testing::WithParamInterface<RetryCase> {};

// A connection the light closed just as a request went out fails before any byte of the reply. A GET is then sent
// once more on a new connection. A PUT, which never goes out on a kept connection, is not sent again, as the light
// may have applied it; nor is a request on a new connection, or one whose reply had begun: those failed for another
// reason.
TEST_P(HTTPRetryTest, SendsOnlyAGetOnceMoreAfterItsKeptConnectionFailed)
{
    const RetryCase& c = GetParam();
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    if (c.overKeptConnection) {
        exchange(connection, request(RequestMethod::get, "/velbrin/accessory-info"));
    }
    const int earlier = static_cast<int>(m_light.requests().size());
    m_light.faults().add(
        RequestMatch::to(c.method == RequestMethod::get ? "GET" : "PUT", QStringLiteral("/velbrin/lights")), c.fault,
        c.times);

    const Outcome outcome = exchange(
        connection, request(c.method, "/velbrin/lights",
                            c.method == RequestMethod::put ? std::optional(QByteArrayLiteral("{\"numberOfLights\":1}"))
                                                           : std::nullopt));

    EXPECT_EQ(outcome.response.has_value(), c.answered);
    EXPECT_EQ(outcome.error.has_value(), !c.answered);
    EXPECT_EQ(m_light.requests().size() - earlier, c.attempts);
    EXPECT_EQ(m_light.acceptedConnectionCount(), c.connections);
}

INSTANTIATE_TEST_SUITE_P(
    Retries, HTTPRetryTest,
    testing::Values(RetryCase{"getOverKeptConnection", true, Fault::drop(), 1, RequestMethod::get, true, 2, 2},
                    RetryCase{"getDroppedTwice", true, Fault::drop(), 2, RequestMethod::get, false, 2, 2},
                    RetryCase{"putWithAConnectionKept", true, Fault::drop(), 1, RequestMethod::put, false, 1, 2},
                    RetryCase{"getOverNewConnection", false, Fault::drop(), 1, RequestMethod::get, false, 1, 1},
                    RetryCase{"getCutMidReply", true, Fault::reset(), 1, RequestMethod::get, false, 1, 1}),
    [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.label); });

// A light that answers "Connection: close" gets each request on a connection of its own, and none is kept.
TEST_F(HTTPDeviceConnectionTest, ALightThatClosesItsConnectionsGetsANewOneEachTime)
{
    m_light.setKeepsConnections(false);
    HTTPDeviceConnection connection(m_rig.services().services.preferences, m_rig.services().clock);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(exchange(connection, request(RequestMethod::get, "/velbrin/lights")).error.has_value());
        EXPECT_FALSE(connection.keepsConnection());
    }
    EXPECT_EQ(m_light.acceptedConnectionCount(), 2);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
