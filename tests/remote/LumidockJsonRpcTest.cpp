/*
 * Runs a LumidockJsonRpc server on a local port and talks to it over real sockets: QWebSocket
 * clients for whole sessions, plain QTcpSockets where the bytes of the handshake matter. A
 * connection first sends its HTTP head, which is checked for path, origin and completeness, and
 * then becomes a session that answers requests and receives notifications. The sockets live on the
 * test's thread, so nothing arrives unless a wait runs the event loop. Time limits follow the
 * rig's clock, which the tests advance by hand, while the 10s waits merely bound how long a
 * failing test hangs.
 */
#include "tests/remote/RemoteFixture.h"

#include "remote/HandshakeFront.h"
#include "remote/LumidockJsonRpc.h"
#include "remote/RemoteNotifications.h"
#include "remote/WebSocketSessions.h"
#include "tests/support/LogCapture.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <memory>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Has no Origin header and no closing blank line, so that a test can append its own header lines
// and then end the head with an empty one.
const QByteArray upgradeHead =
    QByteArrayLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                      "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                      "Sec-WebSocket-Version: 13\r\n");

// A WebSocket client that keeps what it receives, in order, with "closed" once its socket has closed.
class Client final {
public:
    // The default origin "null" is one the server accepts. The handlers are connected before
    // open(), so no message or close can slip by; open() itself returns before the connection
    // stands.
    explicit Client(quint16 port, const QString& origin = QStringLiteral("null")) : socket(origin)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString& text) { received.append(text); });
        QObject::connect(&socket, &QWebSocket::disconnected, &socket,
                         [this] { received.append(QStringLiteral("closed")); });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    }

    // Covers the client's side of the upgrade; the server's side is seen through waitSessions(),
    // and either may finish first.
    bool waitConnected()
    {
        return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10s);
    }
    // Waits for at least count entries. The "closed" entry counts too, so a lost connection can
    // also satisfy this wait; check the entry itself afterwards.
    bool waitReceived(qsizetype count)
    {
        return waitUntil([this, count] { return received.size() >= count; }, 10s);
    }

    // Declared first: the socket reports its closing while it is destroyed.
    QStringList received;
    QWebSocket socket;
};

// The status line of the answer to a raw upgrade request with the given header lines.
QByteArray rawStatus(quint16 port, const QByteArray& headerLines)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10s)) {
        return "not connected";
    }
    // The added line end closes the head, so headerLines must be empty or end in a line end of its
    // own.
    socket.write(upgradeHead + headerLines + "\r\n");
    // The result is not needed: after a timeout readLine() returns an incomplete line or nothing,
    // and the caller's comparison fails.
    waitUntil([&] { return socket.canReadLine(); }, 10s);
    return socket.readLine().trimmed();
}

// Adds a running server to the fixture's manager and lights; a fresh one for each test.
class LumidockJsonRpcTest : public RemoteFixture {
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        // The last argument is the first port and how many to try. Port 0 lets the system pick a
        // free one, so tests must ask port() for the real number.
        m_server = LumidockJsonRpc::create(1, m_rig.manager(), m_rig.services().clock, {0, 1});
        ASSERT_NE(m_server, nullptr);
        m_rig.manager().addClient(*m_server);
    }

    void TearDown() override
    {
        // The server was built on the rig's manager and clock, so it goes before the base class
        // releases them. A test may have reset it already; a second reset does nothing.
        m_server.reset();
        RemoteFixture::TearDown();
    }

    // Waits for exactly count sessions, so it serves for openings and closings alike.
    bool waitSessions(qsizetype count)
    {
        return waitUntil([this, count] { return m_server->sessionCount() == count; }, 10s);
    }

    std::unique_ptr<LumidockJsonRpc> m_server;
};

TEST_F(LumidockJsonRpcTest, OnlyPagesWithoutAWebOriginMayConnect)
{
    LogCapture log;
    const struct {
        QByteArray headerLines;
        QByteArray status;
    } cases[] = {
        {"", "HTTP/1.1 401 Unauthorized"},
        {"Origin: \r\n", "HTTP/1.1 101 Switching Protocols"},
        {"origin: null\r\n", "HTTP/1.1 101 Switching Protocols"},
        {"Origin: file://\r\n", "HTTP/1.1 101 Switching Protocols"},
        {"Origin: http://localhost:8080\r\n", "HTTP/1.1 401 Unauthorized"},
        {"Origin: NULL\r\n", "HTTP/1.1 401 Unauthorized"},
        {"Origin: file:///home/page.html\r\n", "HTTP/1.1 401 Unauthorized"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(rawStatus(m_server->port(), entry.headerLines), entry.status) << entry.headerLines.constData();
    }
    Logger::flush();
    // "unknown" stands for the request that had no Origin header at all.
    EXPECT_EQ(log.count(QStringLiteral("Invalid value of 'Origin' header: unknown")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Invalid value of 'Origin' header: http://localhost:8080")), 1);
}

TEST_F(LumidockJsonRpcTest, OtherPathsAndNonHttpAreRefused)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    // Written while the socket is still connecting; QTcpSocket keeps the bytes and sends them once
    // connected.
    socket.write("GET /other HTTP/1.1\r\nOrigin: null\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return socket.canReadLine(); }, 10s));
    EXPECT_EQ(socket.readLine().trimmed(), "HTTP/1.1 404 Not Found");

    QTcpSocket garbage;
    garbage.connectToHost(QHostAddress::LocalHost, m_server->port());
    garbage.write("HELLO\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return garbage.canReadLine(); }, 10s));
    EXPECT_EQ(garbage.readLine().trimmed(), "HTTP/1.1 400 Bad Request");

    // An allowed page that asks for no upgrade is closed by the WebSocket server, and no session opens.
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, m_server->port());
    plain.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: null\r\n\r\n");
    // connectToHost() has already moved the socket out of UnconnectedState, so this wait cannot
    // pass before the connection ends.
    EXPECT_TRUE(waitUntil([&] { return plain.state() == QAbstractSocket::UnconnectedState; }, 10s));
    EXPECT_EQ(m_server->sessionCount(), 0);
}

TEST_F(LumidockJsonRpcTest, ASessionIsServedAndKeepsThePollingOn)
{
    addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    // Without a session nobody needs fresh device values, so polling may rest; the last line
    // checks that this returns after the close.
    EXPECT_FALSE(m_server->needsDeviceUpdates());
    Client client(m_server->port());
    ASSERT_TRUE(client.waitConnected());
    ASSERT_TRUE(waitSessions(1));
    EXPECT_TRUE(m_server->needsDeviceUpdates());

    // A binary frame is ignored and the session goes on.
    client.socket.sendBinaryMessage("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"getDevices\"}");
    client.socket.sendTextMessage(QStringLiteral(R"({"jsonrpc":"2.0","id":2,"method":"getDevices"})"));
    ASSERT_TRUE(client.waitReceived(1));
    // The binary frame with id 1 went first on the same connection, so a first reply for id 2
    // shows that it got no answer. The numeric id 2 comes back as the string "2".
    EXPECT_EQ(Json::parse(client.received.at(0).toStdString()).at("id"), "2");
    EXPECT_EQ(Json::parse(client.received.at(0).toStdString()).at("result").at(0).at("deviceID"), "K1");

    client.socket.close();
    ASSERT_TRUE(waitSessions(0));
    EXPECT_FALSE(m_server->needsDeviceUpdates());
}

TEST_F(LumidockJsonRpcTest, NotificationsReachEveryOpenSession)
{
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    Client first(m_server->port());
    Client second(m_server->port());
    // A notification goes to sessions open at that moment, so both must exist before the report.
    ASSERT_TRUE(waitSessions(2));

    m_rig.manager().report(DeviceEvent::deviceNameDidChange, &key);
    ASSERT_TRUE(first.waitReceived(1));
    ASSERT_TRUE(second.waitReceived(1));
    EXPECT_TRUE(first.received.at(0).contains(QStringLiteral("\"method\":\"deviceRenamed\"")));

    first.socket.close();
    // Without this wait the server might still count the first session when the second report is
    // sent.
    ASSERT_TRUE(waitSessions(1));
    m_rig.manager().report(DeviceEvent::deviceConfigurationDidChange, &key);
    ASSERT_TRUE(second.waitReceived(2));
    EXPECT_TRUE(second.received.at(1).contains(QStringLiteral("deviceConfigurationChanged")));
    EXPECT_EQ(first.received.size(), 2); // the notification and "closed"
}

TEST_F(LumidockJsonRpcTest, ReleasingTheServerAnnouncesClosingBeforeTheSocketCloses)
{
    Client first(m_server->port());
    Client second(m_server->port());
    ASSERT_TRUE(waitSessions(2));
    // Destroying the server sends the announcement and closes the sockets. Comparing whole lists
    // below checks the order and that nothing else was sent.
    m_server.reset();
    for (Client* client : {&first, &second}) {
        ASSERT_TRUE(client->waitReceived(2));
        EXPECT_EQ(client->received, (QStringList{QStringLiteral(R"({"jsonrpc":"2.0","method":"applicationClosing"})"),
                                                 QStringLiteral("closed")}));
    }
}

TEST_F(LumidockJsonRpcTest, TakesTheFirstFreePortOfTheRange)
{
    // Ten free ports in a row, the first of them then taken by another program. They are looked for below the range
    // the system takes the ports of outgoing connections from (32768 and up here): beside a busy run of tests, every
    // other port of that range may be held by a connection.
    std::vector<std::unique_ptr<QTcpServer>> taken;
    quint16 first = 0;
    // Up to 50 tries for a random start from 20000 to 31999; the highest port touched is 31999 + 9
    // = 32008.
    for (int attempt = 0; attempt < 50 && taken.size() < 10; ++attempt) {
        taken.clear();
        first = static_cast<quint16>(QRandomGenerator::global()->bounded(20000, 32000));
        while (taken.size() < 10) {
            auto server = std::make_unique<QTcpServer>();
            // One occupied port spoils the run of ten: the inner loop stops, and the next attempt
            // clears the list and starts elsewhere.
            if (!server->listen(QHostAddress::LocalHost, static_cast<quint16>(first + taken.size()))) {
                break;
            }
            taken.push_back(std::move(server));
        }
    }
    ASSERT_EQ(taken.size(), 10U);

    // With the ten ports held, the whole range is exhausted and create() returns null.
    EXPECT_EQ(LumidockJsonRpc::create(1, m_rig.manager(), m_rig.services().clock, {first, 10}), nullptr);
    // Destroys nine listeners and so frees their ports; the first stays taken, which makes first +
    // 1 the expected choice.
    taken.resize(1);
    const auto server = LumidockJsonRpc::create(1, m_rig.manager(), m_rig.services().clock, {first, 10});
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->port(), first + 1);
    // The same port range works in SetUp() with 1 as the first argument; with 2 there is no
    // server.
    EXPECT_EQ(LumidockJsonRpc::create(2, m_rig.manager(), m_rig.services().clock, {0, 1}), nullptr);
}

TEST_F(LumidockJsonRpcTest, AMessageOverTheLimitClosesOnlyItsSession)
{
    Client big(m_server->port());
    Client other(m_server->port());
    // A client drops what it sends before its own side of the upgrade is done.
    ASSERT_TRUE(big.waitConnected());
    ASSERT_TRUE(other.waitConnected());
    // Each x is one byte in UTF-8, so the message is one byte over the limit.
    big.socket.sendTextMessage(QString(static_cast<qsizetype>(WebSocketSessions::maximumMessageSize) + 1, u'x'));
    ASSERT_TRUE(big.waitReceived(1));
    EXPECT_EQ(big.received.at(0), QStringLiteral("closed"));
    EXPECT_EQ(big.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    // A message in many small frames is put together and answered.
    other.socket.setOutgoingFrameSize(7);
    // At 7 bytes a frame, this 48-byte request leaves in seven frames, the last holding 6 bytes.
    // The result is empty because the test adds no light.
    other.socket.sendTextMessage(QStringLiteral(R"({"jsonrpc":"2.0","id":"f","method":"getDevices"})"));
    ASSERT_TRUE(other.waitReceived(1));
    EXPECT_EQ(other.received.at(0), QStringLiteral(R"({"id":"f","jsonrpc":"2.0","result":[]})"));
}

TEST_F(LumidockJsonRpcTest, SessionsBeyondTheLimitAreRefused)
{
    // Held by pointer because a Client cannot be moved: its handlers capture its address.
    std::vector<std::unique_ptr<Client>> clients;
    for (int index = 0; index < WebSocketSessions::maximumSessions; ++index) {
        clients.push_back(std::make_unique<Client>(m_server->port()));
    }
    // The limit must be reached on the server's side first, or the extra client could take a free
    // place.
    ASSERT_TRUE(waitSessions(WebSocketSessions::maximumSessions));
    Client refused(m_server->port());
    ASSERT_TRUE(refused.waitReceived(1));
    // The refusal comes as a WebSocket close with code and reason, not as an HTTP status.
    EXPECT_EQ(refused.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(refused.socket.closeReason(), QStringLiteral("Too many sessions"));

    ASSERT_TRUE(clients.front()->waitConnected());
    clients.front()->socket.sendTextMessage(QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"getDevices"})"));
    EXPECT_TRUE(clients.front()->waitReceived(1));
    EXPECT_EQ(m_server->sessionCount(), WebSocketSessions::maximumSessions);
}

TEST_F(LumidockJsonRpcTest, HalfOpenHandshakesAreDroppedInTime)
{
    QTcpSocket halfOpen;
    halfOpen.connectToHost(QHostAddress::LocalHost, m_server->port());
    // The blank line that would end the head is left out, so the request stays incomplete.
    halfOpen.write("GET / HTTP/1.1\r\nOrigin: null\r\n");
    // Until the connection stands the bytes stay in the socket's buffer; an empty buffer means the
    // half head is on its way.
    ASSERT_TRUE(waitUntil([&] { return halfOpen.bytesToWrite() == 0; }, 10s));
    m_rig.services().clock.advance(HandshakeFront::headTimeout - 1ms);
    // Gives a drop that came too early the chance to show. One millisecond later the limit is
    // reached exactly, and the connection must go.
    QCoreApplication::processEvents();
    EXPECT_EQ(halfOpen.state(), QAbstractSocket::ConnectedState);
    m_rig.services().clock.advance(1ms);
    EXPECT_TRUE(waitUntil([&] { return halfOpen.state() == QAbstractSocket::UnconnectedState; }, 10s));
}

TEST_F(LumidockJsonRpcTest, AFloodOfSilentConnectionsLeavesTheServerServing)
{
    LogCapture log;
    // Flushes before counting, so that lines still on their way to the log are found.
    const auto logged = [&log](const char* text) {
        Logger::flush();
        return log.count(QString::fromLatin1(text)) > 0;
    };
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int index = 0; index < 200; ++index) {
        flood.push_back(std::make_unique<QTcpSocket>());
        flood.back()->connectToHost(QHostAddress::LocalHost, m_server->port());
    }
    // Beyond the connections that may wait for their request, each is dropped at once; the others go when their
    // time is up, and then the server takes new clients again.
    const auto closed = [&flood] {
        // Sockets still connecting are not counted, since connectToHost() has already taken them
        // out of UnconnectedState.
        return std::count_if(flood.begin(), flood.end(),
                             [](const auto& socket) { return socket->state() == QAbstractSocket::UnconnectedState; });
    };
    EXPECT_TRUE(waitUntil([&] { return closed() == 200 - HandshakeFront::maximumWaitingHeads; }, 10s)) << closed();
    EXPECT_TRUE(logged("Too many connections waiting for their request"));
    // Ends the wait of the connections that were let in; with them gone, the 200 are closed and
    // places are free again.
    m_rig.services().clock.advance(HandshakeFront::headTimeout);
    EXPECT_TRUE(waitUntil([&] { return closed() == 200; }, 10s)) << closed();
    Client client(m_server->port());
    ASSERT_TRUE(client.waitConnected());
    client.socket.sendTextMessage(QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"getDevices"})"));
    EXPECT_TRUE(client.waitReceived(1));
    EXPECT_TRUE(logged("No complete request in time"));
}

TEST_F(LumidockJsonRpcTest, ASessionThatNeverReadsIsDroppedAndTheOthersServed)
{
    Client reader(m_server->port());
    QTcpSocket sleeper;
    // Qt takes at most 1024 bytes off the connection and nobody reads them, so the system's
    // buffers fill and the rest stays with the server.
    sleeper.setReadBufferSize(1024);
    sleeper.connectToHost(QHostAddress::LocalHost, m_server->port());
    sleeper.write(upgradeHead + "Origin: null\r\n\r\n");
    ASSERT_TRUE(waitSessions(2));

    const Json record = {{"padding", std::string(512 * 1024, 'p')}};
    // Built once and sent repeatedly. At 512 KiB of padding, the loop's 200 rounds allow for about
    // 100 MiB of unread data before the test gives up.
    const auto notification = RemoteNotifications::makeNotification(RemoteNotificationKind::deviceAdded, record);
    // The reader keeps up with every notification; the sleeper's unread bytes pile up until it is dropped.
    for (int sent = 1; sent <= 200 && m_server->sessionCount() == 2; ++sent) {
        m_server->sendNotification(notification);
        // Lets the reader empty its connection before the next round, so that its own backlog does
        // not get it dropped too.
        ASSERT_TRUE(reader.waitReceived(sent));
    }
    EXPECT_EQ(m_server->sessionCount(), 1);
    EXPECT_EQ(reader.socket.state(), QAbstractSocket::ConnectedState);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
