/*
 * Runs SimulatedLight on a real loopback socket and talks to it through the application's own
 * HttpExchange, checking both the answers and the state the light keeps. The fixture owns one
 * light and a manual clock; its send() starts a request, advances that clock until the exchange
 * ends and flattens the outcome into a Reply. Tests prepare the light first, through faults,
 * forbidden paths or a restart duration, then send requests and compare the replies with the
 * light's documents, its request log or its firmware record. Tests that need another product start
 * a light of their own.
 */
#include "tests/support/lightsim/SimulatedLight.h"

#include "devices/http/HttpExchange.h"
#include "tests/support/timing/ClockedWait.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

struct Reply {
    int status = 0;       // 0 when no HTTP answer arrived
    qint64 errorCode = 0; // the transport error's code, 0 for an answer
    QByteArray body;

    // A body that is not JSON becomes a default value, so a comparison fails in the test instead
    // of an empty optional being read.
    Json json() const { return JsonCoding::parse(body).value_or(Json()); }
};

class SimulatedLightTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the first request, so that stalls run on the clock that send() advances.
        m_light.setStallClock(m_clock);
        // The assertions stop a test here, since without a listening server every request would
        // only end in an error.
        ASSERT_TRUE(m_light.listen(QHostAddress::LocalHost)) << m_light.errorString().toStdString();
        ASSERT_NE(m_light.port(), 0);
    }

    // Sends one request through the same HTTP stack the application uses and waits for its end, at most `timeout`
    // of the manual clock, which also runs the light's stalls.
    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
               std::chrono::milliseconds timeout = 5s, const QByteArray& contentEncoding = {})
    {
        return send(m_light, method, pathAndQuery, body, timeout, contentEncoding);
    }
    // Turns the asynchronous exchange into a blocking call: it returns once the exchange has
    // reported its outcome, or with a recorded test failure when none came. A refused or lost
    // request is an ordinary Reply, so callers judge the status and the error code themselves.
    Reply send(SimulatedLight& light, const QByteArray& method, const QString& pathAndQuery,
               const QByteArray& body = {}, std::chrono::milliseconds timeout = 5s,
               const QByteArray& contentEncoding = {})
    {
        // Resolving a path gives a URL on this light, but an absolute URL stays as it is. A caller
        // may therefore pass the full URL of another light.
        UrlRequest request{QNetworkRequest(light.baseUrl().resolved(QUrl(pathAndQuery))), method, std::nullopt};
        request.request.setTransferTimeout(static_cast<int>(timeout.count()));
        // An empty body stays unset, so the request is sent as one without a body.
        if (!body.isEmpty()) {
            request.body = body;
        }
        if (!contentEncoding.isEmpty()) {
            request.request.setRawHeader("Content-Encoding", contentEncoding);
        }
        // Declared before the exchange, whose callback writes to it by reference, so it is still
        // alive when the exchange is destroyed.
        std::optional<HttpExchange::Outcome> outcome;
        HttpExchange exchange(request, HttpExchange::requestHead(request), m_clock);
        exchange.start([&outcome](const HttpExchange::Outcome& ended) { outcome = ended; });
        EXPECT_TRUE(advanceUntil(m_clock, [&outcome] { return outcome.has_value(); }))
            << "no end for " << method.constData();
        // When the wait failed, an empty outcome gives status 0, error code 0 and no body, and the
        // test goes on to its own checks.
        const HttpExchange::Outcome ended = outcome.value_or(HttpExchange::Outcome{});
        return {ended.response ? ended.response->statusCode : 0, ended.error ? ended.error->code : 0,
                ended.body.value_or(QByteArray())};
    }

    // Declared before the light, which uses it for stalls, so the clock is destroyed after it.
    ManualClock m_clock;
    // The name must be in the product table, as the optional is read unchecked. Tests below also
    // rely on this product having a battery.
    SimulatedLight m_light{*SimulatedProduct::named(QStringLiteral("Vantor Kesh")), QStringLiteral("SIM202-1")};
};

TEST_F(SimulatedLightTest, EveryProductAnswersWithItsOwnDocuments)
{
    for (const SimulatedProduct& product : SimulatedProduct::all()) {
        SCOPED_TRACE(product.name.toStdString());
        SimulatedLight light(product, QStringLiteral("SIM-%1").arg(product.deviceType));
        ASSERT_TRUE(light.listen(QHostAddress::LocalHost));
        // Goes through the overload for the fixture's light, but passes an absolute URL, so the
        // request reaches the light of this loop round.
        const auto get = [this, &light](const char* path) {
            return send("GET", light.baseUrl().toString() + QLatin1String(path));
        };

        const Reply info = get("/velbrin/accessory-info");
        EXPECT_EQ(info.status, 200);
        EXPECT_EQ(JsonCoding::string(info.json(), "serialNumber"), QStringLiteral("SIM-%1").arg(product.deviceType));
        EXPECT_EQ(JsonCoding::integer(info.json(), "firmwareBuildNumber"), product.firmwareBuildNumber);
        // Optional parts must be absent, not empty or null, when the product lacks the feature.
        EXPECT_EQ(info.json().contains("bt-info"), product.supportsRemote);
        EXPECT_EQ(info.json().contains("power-info"), product.hasPowerInfo);
        EXPECT_EQ(get("/velbrin/lights").json()["numberOfLights"], 1);
        EXPECT_EQ(get("/velbrin/lights/settings").json().contains("battery"), product.hasBattery);
        // Without the feature the whole path is unknown, hence 404 rather than an empty document.
        EXPECT_EQ(get("/velbrin/battery-info").status, product.hasBattery ? 200 : 404);
        EXPECT_EQ(get("/velbrin/ble/pairing").status, product.supportsRemote ? 200 : 404);
        // Paths match exactly: one trailing slash makes this another, unknown path.
        EXPECT_EQ(get("/velbrin/lights/").status, 404);
    }
}

TEST_F(SimulatedLightTest, TakesValidUploadsAndRefusesTheRest)
{
    struct Upload {
        const char* path;
        QByteArray body;
        int status;
    };
    // The uploads go to one light in this order, so accepted values add up. The refused ones cover
    // a brightness of 140, a number written as 250.0 where 250 is taken, colour members on this
    // product, text after the document, true where 1 is taken, and a member that may not be set
    // beside one that may. That last case shows that an upload is taken whole or not at all.
    const Upload uploads[] = {
        {"/velbrin/lights", R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":250}]})", 200},
        {"/velbrin/lights", R"({"numberOfLights":1,"lights":[{"on":1,"brightness":140}]})", 400},
        {"/velbrin/lights", R"({"numberOfLights":1,"lights":[{"temperature":250.0}]})", 400},
        {"/velbrin/lights", R"({"numberOfLights":1,"lights":[{"hue":120,"saturation":50}]})", 400},
        {"/velbrin/lights", R"({"numberOfLights":1,"lights":[{"on":1}]}trailing)", 400},
        {"/velbrin/lights/settings", R"({"powerOnBehavior":2,"battery":{"bypass":1}})", 200},
        {"/velbrin/lights/settings", R"({"battery":{"bypass":true}})", 400},
        {"/velbrin/lights/settings", R"({"remoteControl":{"favourites":[]}})", 400},
        {"/velbrin/accessory-info", R"({"displayName":"Desk"})", 200},
        {"/velbrin/accessory-info", R"({"displayName":"Desk","ledCount":3})", 400},
    };
    for (const Upload& upload : uploads) {
        SCOPED_TRACE(upload.body.toStdString());
        const QString path = QLatin1String(upload.path);
        // Read anew for each upload, because an earlier accepted one may have changed the
        // document.
        const Reply before = send("GET", path);
        const Reply reply = send("PUT", path, upload.body);
        EXPECT_EQ(reply.status, upload.status);
        // A taken upload answers the new document; a refused one leaves the light as it was.
        EXPECT_EQ(send("GET", path).body, upload.status == 200 ? reply.body : before.body);
    }

    // These are still the values of the first upload, as the later ones to this path were all
    // refused.
    const Json light = m_light.state(LightDocument::Lights)["lights"][0];
    EXPECT_EQ(light, Json::parse(R"({"on":1,"brightness":40,"temperature":250})"));
    EXPECT_EQ(m_light.state(LightDocument::Settings)["battery"]["bypass"], 1);
    // No upload named this member. Its survival shows that the settings sent are merged into the
    // stored ones, nested objects included, rather than replacing them.
    EXPECT_EQ(m_light.state(LightDocument::Settings)["battery"]["energySaving"]["minimumBatteryLevel"], 15);
    EXPECT_EQ(m_light.state(LightDocument::AccessoryInfo)["displayName"], "Desk");

    // The user switches the light off at the light itself; the next poll sees it.
    Json values = m_light.state(LightDocument::Lights);
    // Changes a copy; the light sees nothing until setState stores it.
    values["lights"][0]["on"] = 0;
    m_light.setState(LightDocument::Lights, values);
    EXPECT_EQ(send("GET", QStringLiteral("/velbrin/lights")).json(), values);
}

TEST_F(SimulatedLightTest, RecordsEveryRequest)
{
    // The replies are ignored on purpose: no update was prepared, and the log must hold the
    // request whatever the light answered.
    send("PUT", QStringLiteral("/velbrin/firmware-update/data?offset=4096"), "abc");
    send("POST", QStringLiteral("/velbrin/identify"));

    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(m_light.requests().size(), 2);
    const RecordedRequest& first = m_light.requests()[0];
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.method, "PUT");
    EXPECT_EQ(first.path, QStringLiteral("/velbrin/firmware-update/data"));
    EXPECT_EQ(first.query, QStringLiteral("offset=4096"));
    EXPECT_EQ(first.body, "abc");
    // Header names are compared without case, since HTTP lets the client choose their spelling.
    const auto length = std::find_if(first.headers.cbegin(), first.headers.cend(), [](const auto& header) {
        return header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(length, first.headers.cend());
    EXPECT_EQ(length->second, "3");
    // Two quick requests may carry the same time, so only a step backwards is wrong.
    EXPECT_LE(first.time, m_light.requests()[1].time);
    ASSERT_EQ(m_light.requestsTo("POST", QStringLiteral("/velbrin/identify")).size(), 1);
    EXPECT_TRUE(m_light.requestsTo("POST", QStringLiteral("/velbrin/identify"))[0].body.isEmpty());
}

TEST_F(SimulatedLightTest, ScriptedFaultsSpoilTheAnswer)
{
    const QString lights = QStringLiteral("/velbrin/lights");
    // Taken once before the loop; the GET requests do not change it, so it serves as the intact
    // answer for each case.
    const QByteArray document = JsonCoding::dump(m_light.state(LightDocument::Lights));
    // A status of 0 goes with an error code, because no usable answer arrived. Truncated and
    // garbage answers still arrive as status 200 without a transport error; only their body gives
    // them away.
    struct Case {
        const char* name;
        Fault fault;
        int status;
        bool bodyIsDocument;
        qint64 errorCode;
    };
    // A reset cuts the answer short: what arrived of it is no answer.
    const Case cases[] = {
        {"status", Fault::withStatus(403), 403, true, 0},
        {"stall", Fault::stall(300ms), 200, true, 0},
        {"silence", Fault::silence(), 0, false, QNetworkReply::OperationCanceledError},
        {"truncated", Fault::truncated(), 200, false, 0},
        {"garbage", Fault::garbage(), 200, false, 0},
        {"reset", Fault::reset(), 0, false, QNetworkReply::RemoteHostClosedError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_light.faults().add(RequestMatch::to("GET", lights), c.fault);
        const Clock::TimePoint start = m_clock.now();
        // The limit of 1 s lies above the 300 ms stall, so that answer still arrives, and it is
        // what ends the silent request, as a cancelled operation.
        const Reply reply = send("GET", lights, {}, 1s);
        EXPECT_EQ(reply.errorCode, c.errorCode);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body == document, c.bodyIsDocument);
        if (c.fault.kind == Fault::Kind::Stall) {
            // Measured on the manual clock, so the stall costs the test no such wait in real time.
            EXPECT_GE(m_clock.now() - start, 300ms);
        }
        // Each fault is spent on one request: the next is answered normally.
        EXPECT_EQ(send("GET", lights).body, document);
    }
}

TEST_F(SimulatedLightTest, FailsTheNthRequestAndSendsOversizedAnswers)
{
    const QString lights = QStringLiteral("/velbrin/lights");
    const QString battery = QStringLiteral("/velbrin/battery-info");
    // Counts requests to any path: lights, battery, then lights again is the third and fails,
    // while the fourth is normal. The battery fault matches by path and takes the second.
    m_light.faults().add(RequestMatch::nth(3), Fault::withStatus(500));
    // As large as the application reads.
    m_light.faults().add(RequestMatch::to("GET", battery), Fault::oversized(HttpReplyParser::maximumBodySize));

    EXPECT_EQ(send("GET", lights).status, 200);
    // A body of exactly the maximum size must arrive whole; the limit itself is still allowed.
    EXPECT_EQ(send("GET", battery).body.size(), HttpReplyParser::maximumBodySize);
    EXPECT_EQ(send("GET", lights).status, 500);
    EXPECT_EQ(send("GET", lights).status, 200);
}

TEST_F(SimulatedLightTest, ForbiddenPathAnswers403WithItsDocument)
{
    const QString lights = QStringLiteral("/velbrin/lights");
    m_light.setForbidden(lights, true);
    // The same upload succeeds at the end of the test, so the 403 comes from the ban alone.
    const Reply reply = send("PUT", lights, R"({"lights":[{"on":1}]})");
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.json(), m_light.state(LightDocument::Lights));
    // The light starts switched off and the upload asked for on, so 0 proves that the refused
    // values were not stored.
    EXPECT_EQ(reply.json()["lights"][0]["on"], 0);

    m_light.setForbidden(lights, false);
    EXPECT_EQ(send("PUT", lights, R"({"lights":[{"on":1}]})").status, 200);
}

TEST_F(SimulatedLightTest, FirmwareUpdateRestartsWithTheImagesBuild)
{
    // 10000 bytes whose header carries version 1.0.12, build 213.
    QByteArray image(10000, '\x5a');
    const quint16 header[] = {1, 0, 12, 213};
    // Writes four 16-bit words, low byte first, at 0, 2, 4 and 6 bytes past versionOffset. The
    // build lands in the last one, where 213 becomes the bytes 0xD5 0x00.
    for (std::size_t i = 0; i < std::size(header); ++i) {
        qToLittleEndian(header[i], image.data() + FirmwareReceiver::versionOffset + 2 * static_cast<qsizetype>(i));
    }
    m_light.setRestartDuration(400ms);

    // Nothing has been prepared yet, so there is no image to install.
    EXPECT_EQ(send("POST", QStringLiteral("/velbrin/firmware-update/execute")).status, 400);
    EXPECT_EQ(send("PUT", QStringLiteral("/velbrin/firmware-update/prepare"), R"({"size":10000})").status, 200);
    // Two pieces of 4096 bytes cover 8192 of the 10000 announced, which leaves 1808.
    for (const qsizetype offset : {0, 4096}) {
        const QString path = QStringLiteral("/velbrin/firmware-update/data?offset=%1").arg(offset);
        EXPECT_EQ(send("PUT", path, image.mid(offset, 4096)).status, 200);
    }
    EXPECT_EQ(send("POST", QStringLiteral("/velbrin/firmware-update/execute")).status, 400); // a piece is missing
    // This piece would leave a gap from 8192 to 9000 and run to 10808, past the announced size. It
    // must be refused without spoiling the pieces already taken.
    EXPECT_EQ(send("PUT", QStringLiteral("/velbrin/firmware-update/data?offset=9000"), image.mid(8192)).status, 400);
    EXPECT_EQ(send("PUT", QStringLiteral("/velbrin/firmware-update/data?offset=8192"), image.mid(8192)).status, 200);

    // Attached before the update is executed, so that the signal cannot be missed.
    QSignalSpy restarted(&m_light, &SimulatedLight::restarted);
    EXPECT_EQ(send("POST", QStringLiteral("/velbrin/firmware-update/execute")).status, 200);
    EXPECT_EQ(m_light.firmwareImage(), image);
    // The refused piece is not among them: only those at 0, 4096 and 8192 count.
    ASSERT_EQ(m_light.firmwarePieces().size(), 3);
    EXPECT_EQ(m_light.firmwarePieces()[2].offset, 8192);
    EXPECT_EQ(m_light.firmwarePieces()[2].size, 1808);

    // Silent while it restarts, then back with the new firmware.
    EXPECT_TRUE(m_light.isRestarting());
    // The limit of 150 ms is shorter than the 400 ms restart, so the request runs into the silence
    // and ends without a status.
    EXPECT_EQ(send("GET", QStringLiteral("/velbrin/accessory-info"), {}, 150ms).status, 0);
    // The spy waits for a new emission, up to 2 s of real time, so the request above has to end
    // before the restart does.
    ASSERT_TRUE(restarted.wait(2000));
    const Json info = send("GET", QStringLiteral("/velbrin/accessory-info")).json();
    EXPECT_EQ(info["firmwareVersion"], "1.0.12");
    EXPECT_EQ(info["firmwareBuildNumber"], 213);
}

TEST_F(SimulatedLightTest, AQuenStripKeepsTheEffectOfItsScriptSceneAndReportsTheScene)
{
    SimulatedLight quen(*SimulatedProduct::named(QStringLiteral("Strano Quen")), QStringLiteral("SIM206-1"));
    ASSERT_TRUE(quen.listen(QHostAddress::LocalHost));
    // Inserts the frames as raw JSON into an otherwise valid scene of 60 LEDs, so each case
    // differs only in its frames or its encoding.
    const auto scene = [](const char* frames) {
        return QByteArrayLiteral(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"id":"f","name":"Evening",)"
                                 R"("metaData":{"scene":"com.trandel.ld.sc.flow","speed":4000},"effect":{"format":1,)"
                                 R"("leds":60,"frameMs":50,"frames":)") +
               frames + "}}]}";
    };
    // The zlib stream alone: qCompress puts the length in front of it.
    const auto deflated = [](const QByteArray& text) { return qCompress(text).mid(4); };
    // A frame lists colours, each with an optional run length, and must add up to 60 LEDs: 59 + 1
    // in the first case, only 59 in the second. "00FF00*1" also adds up to 60 but is refused, as a
    // single LED is written without a count. The last body is plain JSON sent under a deflate
    // header.
    const struct {
        const char* what;
        QByteArray body;
        int status;
    } uploads[] = {
        {"plays", deflated(scene(R"(["FF0000*59,00FF00","0000FF*60"])")), 200},
        {"too few LEDs", deflated(scene(R"(["FF0000*59"])")), 400},
        {"no run", deflated(scene(R"(["FF0000*59,green"])")), 400},
        {"a count of one", deflated(scene(R"(["FF0000*59,00FF00*1"])")), 400},
        {"no zlib stream", scene(R"(["0000FF*60"])"), 400},
    };
    // The valid scene goes first, so the checks after the loop also show that the refused uploads
    // left it playing.
    for (const auto& upload : uploads) {
        EXPECT_EQ(send(quen, "PUT", QStringLiteral("/velbrin/lights"), upload.body, 5s, "deflate").status,
                  upload.status)
            << upload.what;
    }
    ASSERT_TRUE(quen.sceneEffect());
    EXPECT_EQ(quen.sceneEffect()->frames.size(), 2U);
    // The run of 59 covers LEDs 0 to 58, so index 59 is the single green one at the end.
    EXPECT_EQ(quen.sceneEffect()->frames[0][59], 0x00FF00U);
    const Json light = send(quen, "GET", QStringLiteral("/velbrin/lights")).json()["lights"][0];
    EXPECT_EQ(light["metaData"]["scene"], "com.trandel.ld.sc.flow");
    // The light reports which scene plays but keeps the frames out of its answer.
    EXPECT_FALSE(light.contains("effect"));

    // A colour ends the scene.
    EXPECT_EQ(send(quen, "PUT", QStringLiteral("/velbrin/lights"),
                   R"({"numberOfLights":1,"lights":[{"hue":120,"saturation":50}]})")
                  .status,
              200);
    // The colour upload removed the stored effect, not just the scene's name in the document.
    EXPECT_FALSE(quen.sceneEffect());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
