/*
 * Drives a WebSocketDeviceConnection over a real TLS socket to the simulated light and checks what
 * each request ends with. SetUp() starts the light and opens the channel; tests then use send() to
 * keep several requests in flight or exchange() to wait for one, and compare the outcome with the
 * light's recorded requests and documents. Stalls at the light run in real time while request
 * timeouts run on m_clock, so a stalled request stays pending until its reply comes or the test
 * advances the clock. Where a frame has no outcome to wait for, the tests wait for its log line
 * before checking that nothing else happened.
 */
#include "securechannel/jsonrpc/JsonRpcError.h"
#include "securechannel/jsonrpc/JsonRpcRequest.h"
#include "securechannel/websocket/Socketra.h"
#include "tests/securechannel/websocket/SecureLightFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"

#include <QSignalSpy>
#include <QtEndian>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// A missing body and one that does not parse both give a default Json. Two absent bodies therefore
// compare equal, which lets the same check serve requests with and without a body.
Json parsed(const std::optional<QByteArray>& bytes)
{
    return bytes ? JsonCoding::parse(*bytes).value_or(Json()) : Json();
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The text with "%1" standing for the id.
QString withId(const char* utf8, const QString& id)
{
    // Text without the marker comes back unchanged, so callers can pass each frame and log line
    // through here whether it mentions an id or not.
    return text(utf8).replace(QStringLiteral("%1"), id);
}

// A firmware image of the given size whose version field says 3.1.4 build 271.
QByteArray firmwareImage(qsizetype size)
{
    // The image must hold at least 54 bytes, because the version part written below ends at byte
    // 53.
    QByteArray image(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        // Byte i is the low eight bits of 7 * i: byte 36 holds 252, and byte 37 holds 259 - 256 =
        // 3.
        image[i] = static_cast<char>((i * 7) & 0xFF);
    }
    // Written after the fill, which would otherwise overwrite it. The four 16-bit parts start at
    // bytes 46, 48, 50 and 52, low byte first, so 271 (0x010F) is stored as 0F 01 in bytes 52 and
    // 53.
    const quint16 version[] = {3, 1, 4, 271};
    for (int part = 0; part < 4; ++part) {
        qToLittleEndian(version[part], image.data() + 46 + 2 * part);
    }
    return image;
}

class WebSocketDeviceConnectionTest : public SecureLightFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, then the light must be listening,
        // because makeConnection() connects at once to the light's URL. The light's credentials
        // come from m_dataFolder, the authority the connection also uses, so the handshake can
        // succeed.
        SecureLightFixture::SetUp();
        listenSecure(credentialsFrom(m_dataFolder.path()));
        m_connection = makeConnection();
        ASSERT_NE(m_connection, nullptr);
    }

    // The id the connection's next request gets: ids come from one counter in the process.
    static QString nextRequestId() { return QString::number(JsonRpcRequest::nextIdentifier().toLongLong() + 1); }

    // A request the light stalls for a while, to give a test a pending id.
    std::pair<QString, std::shared_ptr<Outcome>> pendingRequest()
    {
        // The stall is the time a test has to do something while the id is still pending. It must
        // be set before the request goes out.
        m_light.faults().add(RequestMatch::to("GET", QStringLiteral("/velbrin/accessory-info")), Fault::stall(500ms));
        // Reading the counter uses up an id: if it hands out 41, the request sent next gets 42.
        // Nothing may draw another id between this line and send(), or the returned id would name
        // the wrong request.
        const QString id = nextRequestId();
        auto outcome = send(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/accessory-info"));
        // Callers clear the light's recorded requests first. With an older entry in the list the
        // count would already be 1, and the wait would end before this request had arrived.
        EXPECT_TRUE(waitUntil([this] { return m_light.requests().size() == 1; }));
        return {id, outcome};
    }

    // The channel still carries requests.
    void expectUsable()
    {
        // Comparing the body with the light's current document shows that the reply belongs to
        // this request and not to an earlier one left over on the channel.
        const Outcome outcome = exchange(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/lights"));
        // A failed assertion here leaves only this helper; the calling test goes on and is marked
        // as failed.
        ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->text().toStdString() : "");
        EXPECT_EQ(outcome.response->statusCode, 200);
        EXPECT_EQ(parsed(outcome.body), m_light.state(LightDocument::Lights));
    }
};

// Each request reaches the light as its method and path, and its reply completes it with the light's document.
TEST_F(WebSocketDeviceConnectionTest, RequestsReachTheLightAndCompleteWithItsAnswer)
{
    struct Case {
        RequestMethod method;
        const char* path;
        std::optional<QByteArray> body;
        std::optional<LightDocument> answered; // the document the reply carries; none for an empty reply
    };
    const Case cases[] = {
        {RequestMethod::get, "/velbrin/accessory-info", std::nullopt, LightDocument::AccessoryInfo},
        {RequestMethod::put, "/velbrin/lights", R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40}]})",
         LightDocument::Lights},
        {RequestMethod::put, "/velbrin/lights/settings", R"({"switchOnDurationMs":350})", LightDocument::Settings},
        {RequestMethod::post, "/velbrin/identify", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Leaves only this case's request in the list, so the size check and front() below refer
        // to it.
        m_light.clearRequests();
        const Outcome outcome = exchange(*m_connection, c.method, text(c.path), c.body);
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_FALSE(outcome.error);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, 200);
        if (c.answered) {
            // The state is read after the exchange, so for the two uploads the reply has to show
            // the document with the change already applied.
            EXPECT_EQ(parsed(outcome.body), m_light.state(*c.answered));
        } else {
            // An empty reply still counts as success: the response has status 200, but the body
            // stays unset rather than becoming an empty byte array.
            EXPECT_FALSE(outcome.body);
        }
        ASSERT_EQ(m_light.requests().size(), 1);
        const RecordedRequest& received = m_light.requests().front();
        EXPECT_EQ(received.method, rawValue(c.method).toLatin1());
        EXPECT_EQ(received.path, text(c.path));
        EXPECT_EQ(parsed(received.body), parsed(c.body));
    }
    // The values sent in the table, 40 and 350, must have been stored by the light and not merely
    // echoed in a reply.
    EXPECT_EQ(m_light.state(LightDocument::Lights)["lights"][0]["brightness"], 40);
    EXPECT_EQ(m_light.state(LightDocument::Settings)["switchOnDurationMs"], 350);
}

// "lights" is sent as a string instead of a list, which the light rejects. The rejection must
// surface as an error in the JSON-RPC domain, apart from the connection's own errorDomain(), and
// must leave both response and body unset.
TEST_F(WebSocketDeviceConnectionTest, RefusedUploadCompletesWithTheLightsJsonRpcError)
{
    const Outcome outcome =
        exchange(*m_connection, RequestMethod::put, QStringLiteral("/velbrin/lights"), R"({"lights":"none"})");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, JsonRpcError::errorDomain());
    EXPECT_EQ(outcome.error->code, JsonRpcError::invalidParametersCode);
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.body);
}

// The first request is stalled for 300 ms and the second is not, so the later request is answered
// first. Each reply must find its own request rather than the oldest one waiting.
TEST_F(WebSocketDeviceConnectionTest, RepliesInReverseOrderCompleteTheirOwnRequests)
{
    m_light.faults().add(RequestMatch::to("GET", QStringLiteral("/velbrin/accessory-info")), Fault::stall(300ms));
    const auto first = send(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/accessory-info"));
    const auto second = send(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/lights"));
    QList<QString> completionOrder;
    // The predicate is run repeatedly and notes each name the first time its request is seen
    // completed. If both completed between two runs they would be noted in array order,
    // accessory-info first; the stall keeps the two replies far enough apart to see the real
    // order.
    ASSERT_TRUE(waitUntil([&] {
        const std::pair<std::shared_ptr<Outcome>, QString> named[] = {{first, QStringLiteral("accessory-info")},
                                                                      {second, QStringLiteral("lights")}};
        for (const auto& [outcome, name] : named) {
            if (outcome->completions > 0 && !completionOrder.contains(name)) {
                completionOrder.append(name);
            }
        }
        return completionOrder.size() == 2;
    }));
    EXPECT_EQ(completionOrder, (QList<QString>{QStringLiteral("lights"), QStringLiteral("accessory-info")}));
    // The order alone would not reveal swapped replies, so each body is also compared with the
    // document its request asked for.
    EXPECT_EQ(parsed(first->body), m_light.state(LightDocument::AccessoryInfo));
    EXPECT_EQ(parsed(second->body), m_light.state(LightDocument::Lights));
    EXPECT_EQ(first->completions, 1);
    EXPECT_EQ(second->completions, 1);
}

// A document changed on the light reaches the light object without being asked for.
TEST_F(WebSocketDeviceConnectionTest, PushedDocumentsReachTheNotificationHandler)
{
    // The channel opens on the event loop after SetUp(), and a document changed before the light
    // has a client would have nobody to be pushed to.
    ASSERT_TRUE(waitForClient());
    struct Case {
        LightDocument document;
        RequestUrl path;
    };
    const Case cases[] = {
        {LightDocument::Lights, RequestUrl::lights},
        {LightDocument::Settings, RequestUrl::lightsSettings},
        {LightDocument::AccessoryInfo, RequestUrl::accessoryInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.path).toStdString());
        m_notifications.clear();
        Json changed = m_light.state(c.document);
        // The extra key makes the document differ from the one the light held, so the body
        // received below can only match if it carries the new state.
        changed["changedByHand"] = 1;
        m_light.setState(c.document, changed);
        ASSERT_TRUE(waitUntil([this] { return !m_notifications.isEmpty(); }));
        EXPECT_EQ(m_notifications.size(), 1);
        EXPECT_EQ(m_notifications.front().first, c.path);
        EXPECT_EQ(parsed(m_notifications.front().second), changed);
    }

    // The method name lacks the final "s" of the one used for the lights document, so it matches
    // no known notification. Waiting for the log line shows that the frame has been handled; only
    // then does an empty list mean that it was not passed on.
    LogCapture capture;
    m_notifications.clear();
    m_light.secureEndpoint()->sendText(R"({"jsonrpc":"2.0","method":"notification.velbrin.light"})");
    ASSERT_TRUE(waitUntil([&capture] {
        return capture.count(QStringLiteral("got unknown notification notification.velbrin.light from websocket")) == 1;
    }));
    EXPECT_TRUE(m_notifications.isEmpty());
}

// A request without reply ends after "httpRequestTimeout" seconds, or 15 s when the setting is below 4; a reply
// after that completes nothing.
TEST_F(WebSocketDeviceConnectionTest, UnansweredRequestTimesOutAfterTheConfiguredTime)
{
    struct Case {
        double setting;
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {{2.0, 15s}, {6.0, 6s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The connection has existed since SetUp(), so a changed setting has to take effect for
        // the next request without reconnecting.
        m_defaults.store().setValue(QStringLiteral("httpRequestTimeout"), c.setting);
        // The light answers, but only after the timeout.
        m_light.faults().add(RequestMatch::to("GET", QStringLiteral("/velbrin/lights")), Fault::stall(200ms));
        LogCapture capture;
        const auto outcome = send(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/lights"));
        // Stops 1 ms short of the limit, at 14999 ms for the first case, and then takes the last
        // step, which pins the timeout to the exact millisecond. The outcome is checked directly
        // after advance(), so the timer has to fire within that call.
        m_clock.advance(c.expected - 1ms);
        EXPECT_EQ(outcome->completions, 0);
        m_clock.advance(1ms);
        ASSERT_EQ(outcome->completions, 1);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->userInfo.value(WebSocketDeviceConnection::timedOutKey()), QVariant(true));
        EXPECT_FALSE(outcome->response);
        EXPECT_FALSE(outcome->body);

        // The late reply arrives in real time. Its log line proves that it reached the connection
        // and found no handler, so the count checked next covers the reply as well.
        ASSERT_TRUE(waitUntil([&capture] {
            return capture.count(QStringLiteral("could not get completion handler for websocket response")) == 1;
        }));
        EXPECT_EQ(outcome->completions, 1);
    }
}

// Firmware pieces travel as binary frames with their offsets; their replies name no request and complete the oldest
// pending piece while the update runs.
TEST_F(WebSocketDeviceConnectionTest, FirmwareUpdateTravelsAsBinaryFrames)
{
    m_light.setRestartDuration(50ms);
    constexpr qsizetype pieceSize = 4096;
    // 3 * 4096 - 100 = 12188 bytes, which the loop below cuts into pieces of 4096, 4096 and 3996
    // bytes. The short last piece checks that sizes are not assumed to be equal.
    const QByteArray image = firmwareImage(3 * pieceSize - 100);
    LogCapture capture;

    QList<std::shared_ptr<Outcome>> outcomes;
    outcomes.append(send(*m_connection, RequestMethod::put, QStringLiteral("/velbrin/firmware-update/prepare"),
                         QStringLiteral(R"({"size":%1})").arg(image.size()).toUtf8()));
    // The offsets are 0, 4096 and 8192; mid() shortens the last piece to what is left. Nothing
    // waits between the calls, so the pieces are pending together and their replies, which carry
    // no id, have to be assigned by order.
    for (qsizetype offset = 0; offset < image.size(); offset += pieceSize) {
        outcomes.append(send(*m_connection, RequestMethod::put,
                             QStringLiteral("/velbrin/firmware-update/data?offset=%1").arg(offset),
                             image.mid(offset, pieceSize)));
    }
    ASSERT_TRUE(waitUntil([&outcomes] {
        return std::all_of(outcomes.cbegin(), outcomes.cend(),
                           [](const auto& outcome) { return outcome->completions > 0; });
    }));
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome->completions, 1);
        ASSERT_TRUE(outcome->response) << (outcome->error ? outcome->error->text().toStdString() : "");
        EXPECT_EQ(outcome->response->statusCode, 200);
    }
    // One line for each piece; the prepare request sent before them is not among the three.
    EXPECT_EQ(capture.count(QStringLiteral("will use completion handler for firmware update with id firmware-data-")),
              3);
    const QList<FirmwareReceiver::Piece> pieces = m_light.firmwarePieces();
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[1].offset, pieceSize);
    // 12188 - 8192 = 3996 bytes for the last piece.
    EXPECT_EQ(pieces[2].size, image.size() - 2 * pieceSize);
    EXPECT_EQ(m_light.firmwareImage(), image);

    QSignalSpy restarted(&m_light, &SimulatedLight::restarted);
    const Outcome executed =
        exchange(*m_connection, RequestMethod::post, QStringLiteral("/velbrin/firmware-update/execute"));
    ASSERT_TRUE(executed.response);
    EXPECT_EQ(executed.response->statusCode, 200);
    ASSERT_TRUE(restarted.wait(5000));
    // 271 is the build number firmwareImage() wrote into the image, so the light now reports the
    // version it was sent.
    EXPECT_EQ(m_light.state(LightDocument::AccessoryInfo)["firmwareBuildNumber"], 271);
    // The restart cut the channel; the light object connects again when it next needs it.
    ASSERT_TRUE(waitUntil([this] { return m_connection->socket() == nullptr; }));
    m_connection->connect();
    expectUsable();
}

// Without its offset a piece could only land in the wrong place of the image, so it is not sent at all.
TEST_F(WebSocketDeviceConnectionTest, FirmwarePieceWithoutUsableOffsetIsNotSent)
{
    // In turn: no query, a name without a value, an empty value, an encoded plus sign alone,
    // digits followed by a letter, a number one above the largest signed 32-bit value
    // (2147483647), and a query with another name.
    const char* queries[] = {"", "?offset", "?offset=", "?offset=%2B", "?offset=1a", "?offset=2147483648", "?size=4"};
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const auto outcome = send(*m_connection, RequestMethod::put,
                                  QStringLiteral("/velbrin/firmware-update/data") + text(query), "abcd");
        // Checked without running the event loop: the refusal completes the request before send()
        // returns.
        EXPECT_FALSE(outcome->sent);
        EXPECT_EQ(outcome->completions, 1);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, WebSocketDeviceConnection::errorDomain());
    }
    expectUsable();
    // The single recorded request is the one from expectUsable(), so none of the seven pieces
    // reached the light.
    EXPECT_EQ(m_light.requests().size(), 1);
}

// The light object and the device manager end the channel with 1000, and destroying the connection does the
// same; afterwards a request fails at once.
TEST_F(WebSocketDeviceConnectionTest, ClosingSendsNormalClosureAndLaterRequestsFailAtOnce)
{
    // Makes sure the channel is really open, so that closing it has a close frame to send.
    expectUsable();
    m_connection->closeSocket(Socketra::normalClosure);
    EXPECT_EQ(m_connection->socket(), nullptr);
    const auto outcome = send(*m_connection, RequestMethod::get, QStringLiteral("/velbrin/lights"));
    EXPECT_FALSE(outcome->sent);
    EXPECT_EQ(outcome->completions, 1);
    ASSERT_TRUE(outcome->error);
    // Without a socket the request fails at once, yet with the same key as a timeout, although the
    // clock has not moved. Code that looks for this key handles both cases alike.
    EXPECT_EQ(outcome->error->userInfo.value(WebSocketDeviceConnection::timedOutKey()), QVariant(true));

    m_connection->connect();
    expectUsable();
    m_connection.reset();
    // The endpoint keeps its closings across connections: the first comes from closeSocket(), the
    // second from destroying the connection.
    ASSERT_TRUE(waitUntil([this] { return m_light.secureEndpoint()->closings().size() == 2; }));
    EXPECT_EQ(m_light.secureEndpoint()->closings(),
              (QList<std::optional<int>>{Socketra::normalClosure, Socketra::normalClosure}));
}

// What a broken light may send is logged and dropped; the channel keeps working.
TEST_F(WebSocketDeviceConnectionTest, BadFramesFromTheLightAreLoggedAndTheChannelStaysUsable)
{
    // Waits means the bad frame must leave the pending request alone, to be completed by its own
    // reply. FailsWithError means the frame itself ends the request.
    enum class Pending { Waits, FailsWithError };
    struct Case {
        const char* name;
        const char* frame; // "%1" stands for the id of a pending request
        bool binary;
        const char* logged;
        Pending pending;
    };
    const Case cases[] = {
        {"malformed JSON", R"({"jsonrpc":"2.0","id":"%1","result":)", false, "error(s) while decoding JSON-RPC message",
         Pending::Waits},
        {"reply to an unknown id", R"({"jsonrpc":"2.0","id":"9999999","result":{}})", false,
         "could not get completion handler for websocket response with id 9999999", Pending::Waits},
        {"result and error at once", R"({"jsonrpc":"2.0","id":"%1","result":{"on":1},"error":{"code":-32000}})", false,
         "got error -32000 from websocket", Pending::FailsWithError},
        {"a request of the light under a pending id", R"({"jsonrpc":"2.0","id":"%1","method":"get.velbrin.lights"})",
         false, "got JSON-RPC request get.velbrin.lights with id %1 from websocket", Pending::Waits},
        {"an error without an id", R"({"jsonrpc":"2.0","error":{"code":-32600}})", false,
         "got JSON-RPC error -32600 without an id: nil", Pending::Waits},
        {"a binary frame", "\x01\x02not json", true, "error(s) while decoding JSON-RPC message", Pending::Waits},
    };
    ASSERT_TRUE(waitForClient());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_light.clearRequests();
        // The bad frame has to arrive while this request is still stalled, or frames that carry
        // its id would no longer meet a pending request.
        const auto pending = pendingRequest();
        const QString& id = pending.first;
        const std::shared_ptr<Outcome> outcome = pending.second;
        LogCapture capture;
        const QByteArray frame = withId(c.frame, id).toUtf8();
        if (c.binary) {
            m_light.secureEndpoint()->sendBinary(frame);
        } else {
            m_light.secureEndpoint()->sendText(frame);
        }
        const QString logged = withId(c.logged, id);
        // The log line shows that the frame has been processed, so what is checked afterwards
        // includes its effect.
        ASSERT_TRUE(waitUntil([&] { return capture.count(logged) > 0; })) << logged.toStdString();
        // The frame carries both a result and an error, and the error wins: the request ends with
        // code -32000 and gets no response.
        if (c.pending == Pending::FailsWithError) {
            ASSERT_TRUE(waitUntil([&outcome] { return outcome->completions > 0; }));
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, -32000);
            EXPECT_FALSE(outcome->response);
        }
        // A waiting request still gets its own reply.
        ASSERT_TRUE(waitUntil([&outcome] { return outcome->completions > 0; }));
        EXPECT_EQ(outcome->completions, 1);
        if (c.pending == Pending::Waits) {
            ASSERT_TRUE(outcome->response);
            EXPECT_EQ(parsed(outcome->body), m_light.state(LightDocument::AccessoryInfo));
        }
        expectUsable();
    }
}

// A message far beyond any document closes the channel cleanly instead of being buffered; the light object can
// connect again.
TEST_F(WebSocketDeviceConnectionTest, OversizedMessageClosesTheChannelCleanly)
{
    ASSERT_TRUE(waitForClient());
    LogCapture capture;
    // The padding alone is 16777216 bytes, and the JSON around it makes the message larger still.
    const QByteArray padding(16 * 1024 * 1024, 'x');
    m_light.secureEndpoint()->sendText(R"({"jsonrpc":"2.0","method":"notification.velbrin.lights","params":")" +
                                       padding + R"("})");
    ASSERT_TRUE(waitUntil([this] { return m_connection->socket() == nullptr; }));
    // The client closes the connection itself (as "too big", 1009, or as a protocol error when it meets the rest of
    // the message); the light, still writing it, may never read that close.
    EXPECT_EQ(capture.count(QStringLiteral("Error Domain=QWebSocketProtocol")), 1);
    ASSERT_TRUE(waitUntil([this] { return m_light.secureEndpoint()->clientCount() == 0; }));
    // The method is the one used for the lights document, so an empty list shows that no part of
    // the message was delivered.
    EXPECT_TRUE(m_notifications.isEmpty());

    m_connection->connect();
    expectUsable();
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
