/*
 * Exercises the sending, decoding and logging rules of RequestSendable without a network.
 * ScriptedConnection implements send() by parking the completion together with the next scripted
 * Reply in a ScriptedTransport, and deliverAll() later plays those replies back. Between the two
 * steps a test can change the situation, for example destroy the connection. What was logged is
 * read through networkLines, which turns captured lines into comparable LoggedLine values, so a
 * test checks both the delivered result and the exact log. The script needs one reply for each
 * accepted send, queued before that send.
 */
#include "foundation/requests/RequestSendable.h"

#include "tests/support/LogCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zlib.h>

#include <deque>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A reply record whose decoding fails unless the body is an object with a number "value"; it keeps the options it
// was decoded with.
class TestRecord final {
    // Q_GADGET needs code generated by moc, which is why the .moc file is included at the end of
    // this source, inside the same namespaces as the class.
    Q_GADGET

public:
    double value = 0;
    // Kept so that a test can see whether the three option arguments of
    // sendRequestReturningResponse reach the decoder.
    DecodingOptions options;

    static Decoded<TestRecord> decode(const QByteArray& bytes, const DecodingOptions& options)
    {
        const std::optional<Json> json = JsonCoding::parse(bytes);
        // Bytes that do not parse and JSON without a numeric "value" end in the same error, so the
        // expected log text is "no value" for both.
        const std::optional<double> value = json ? JsonCoding::number(*json, "value") : std::nullopt;
        if (!value) {
            return DecodeError{QStringLiteral("no value")};
        }
        auto record = std::make_unique<TestRecord>();
        record->value = *value;
        record->options = options;
        return record;
    }
};

// The three parts are independent. A nullopt body means no data at all, unlike an empty byte
// array, and a nullopt status means that no HTTP response is delivered.
struct Reply {
    std::optional<QByteArray> body;
    std::optional<int> status;
    std::optional<TransportError> error;
};

// Stands for the transport beneath a connection: it keeps each request's completion until the test delivers the
// scripted reply, so replies can arrive after the connection object is gone (as a late network reply would).
struct ScriptedTransport {
    // When false, send() refuses at once and leaves both queues untouched.
    bool accepts = true;
    // Replies are handed out from the front in the order of the sends, not matched by request.
    std::deque<Reply> script;
    std::deque<std::pair<RequestSendable::Completion, Reply>> pending;

    void deliverAll()
    {
        // Each entry is moved out and popped before its completion runs, so a completion may send
        // again without disturbing the queue. Such a new entry would be delivered by the same
        // loop.
        while (!pending.empty()) {
            auto [completion, reply] = std::move(pending.front());
            pending.pop_front();
            std::optional<HttpResponse> response;
            // Only a scripted status produces a response object; otherwise the completion sees
            // nullopt, as it would after a transport failure.
            if (reply.status) {
                response = HttpResponse{*reply.status, {}};
            }
            completion(reply.body, response, reply.error);
        }
    }
};

class ScriptedConnection final : public RequestSendable {
public:
    // Only a reference is held, so the transport must outlive the connection. It also owns the
    // parked completions, which lets them survive the connection.
    explicit ScriptedConnection(ScriptedTransport& transport) : m_transport(transport) {}

    bool send(const std::shared_ptr<DeviceRequest>& /*request*/, Completion completion) override
    {
        // Refusing comes before the script is read, because calling front() on an empty deque is
        // undefined and a refusing test scripts nothing.
        if (!m_transport.accepts) {
            return false;
        }
        m_transport.pending.emplace_back(std::move(completion), m_transport.script.front());
        m_transport.script.pop_front();
        return true;
    }

private:
    ScriptedTransport& m_transport;
};

// One captured network line in a form that stays stable when the logging source is edited: the
// location prefix is reduced to a flag.
struct LoggedLine {
    LogLevel level;
    bool prefixed; // carries the "file:line function - " location prefix
    QString text;

    bool operator==(const LoggedLine& other) const
    {
        return level == other.level && prefixed == other.prefixed && text == other.text;
    }
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print readable lines
// when a comparison fails.
void PrintTo(const LoggedLine& line, std::ostream* out)
{
    *out << Logger::levelName(line.level).toStdString() << (line.prefixed ? " [prefixed] " : " ")
         << line.text.toStdString();
}

std::vector<LoggedLine> networkLines(const LogCapture& capture)
{
    static const QRegularExpression prefix(QStringLiteral("^RequestSendable\\.cpp:\\d+ \\w+ - "));
    // Flush before reading, because the comparison needs the logger's output to be complete.
    Logger::flush();
    std::vector<LoggedLine> lines;
    for (const LogCapture::Line& line : capture.lines()) {
        // Lines of other categories are ignored, so unrelated logging cannot upset the exact
        // comparisons.
        if (line.category != LogCategory::Network) {
            continue;
        }
        QString text = line.message;
        // The prefix has to be looked for before it is removed. For example,
        // "RequestSendable.cpp:42 send - got 404" becomes prefixed = true with the text "got 404",
        // so neither line number nor function name is compared.
        const bool prefixed = text.contains(prefix);
        text.remove(prefix);
        lines.push_back({line.level, prefixed, text});
    }
    return lines;
}

const QString baseUrl = QStringLiteral("http://127.0.0.1:9123");

std::shared_ptr<DeviceRequest> makeRequest(RequestMethod method, const char* path,
                                           std::optional<QByteArray> body = std::nullopt)
{
    return std::make_shared<DeviceRequest>(method, QUrl(baseUrl + QLatin1String(path)), std::move(body));
}

// Spells out the "METHOD url" form by hand instead of calling RequestSendable::requestDescription,
// so the expected texts do not depend on the code being tested.
QString description(const char* method, const char* path)
{
    return QLatin1String(method) + QLatin1Char(' ') + baseUrl + QLatin1String(path);
}

// Expected line for a problem report, which carries the source location.
LoggedLine prefixed(LogLevel level, const QString& text)
{
    return {level, true, text};
}

// Expected line for ordinary traffic, which is logged at Info level without a location.
LoggedLine plain(const QString& text)
{
    return {LogLevel::Info, false, text};
}

// Shared by several tests: as the only outcome of a request, next to a real HTTP status, and for
// the text form of an error.
const TransportError timedOut{QStringLiteral("NSURLErrorDomain"), -1001, QStringLiteral("The request timed out."), {}};

struct DecodeCase {
    // Becomes part of the GoogleTest name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    RequestMethod method;
    const char* path;
    bool emptyResponse; // decode as EmptyResponse instead of TestRecord
    Reply reply;
    bool expectRecord;
    std::vector<LoggedLine> expectedLines;
};

// A loud decoding failure gives two Error lines in this order: the reason, then the body as text.
// Pass an empty bodyText for a body that is not valid UTF-8, since it has no text to show.
std::vector<LoggedLine> decodeFailure(const char* method, const char* path, const QString& bodyText)
{
    return {prefixed(LogLevel::Error, QStringLiteral("could not decode respose from %1 request to TestRecord: no value")
                                          .arg(description(method, path))),
            prefixed(LogLevel::Error, QStringLiteral("received JSON:\n") + bodyText)};
}

LoggedLine noData(const char* method, const char* path)
{
    return prefixed(LogLevel::Error,
                    QStringLiteral("got no data in response to %1 request").arg(description(method, path)));
}

// A bad status is reported at Default level, not as an error, because the reply may still be
// usable.
LoggedLine badStatus(const char* statusText, const char* method, const char* path)
{
    return prefixed(LogLevel::Default,
                    QStringLiteral("got %1 for %2").arg(QLatin1String(statusText), description(method, path)));
}

std::vector<LoggedLine> concatenated(std::vector<LoggedLine> first, const std::vector<LoggedLine>& second)
{
    first.insert(first.end(), second.cbegin(), second.cend());
    return first;
}

// The rows vary one thing at a time. A 404 with a decodable body still delivers a record. The body
// "garbage" is silent for GET /velbrin/lights but gives two Error lines for
// /velbrin/accessory-info. EmptyResponse accepts an empty body but not a missing one. GET
// /velbrin/ble/pairing with "[]" is both logged as traffic and reported as a failure, in that
// order.
std::vector<DecodeCase> decodeCases()
{
    constexpr RequestMethod get = RequestMethod::get;
    constexpr RequestMethod put = RequestMethod::put;
    constexpr RequestMethod post = RequestMethod::post;
    // Logged when there is no HTTP response at all; the line about missing data then follows it.
    // With status 500 and no body, the status line takes its place.
    const LoggedLine nilResponse =
        prefixed(LogLevel::Error, QStringLiteral("got a nil response for ") + description("GET", "/velbrin/lights"));
    // clang-format off
    return {
        {"NotFoundStillDelivers", get, "/velbrin/lights", false, {"{\"value\":3}", 404, {}}, true,
         {badStatus("404 not found", "GET", "/velbrin/lights")}},
        {"QuietLightsRead", get, "/velbrin/lights", false, {"garbage", 200, {}}, false, {}},
        {"LoudAccessoryInfoRead", get, "/velbrin/accessory-info", false, {"garbage", 200, {}}, false,
         decodeFailure("GET", "/velbrin/accessory-info", QStringLiteral("garbage"))},
        {"UndecodableInvalidUtf8", get, "/velbrin/battery-info", false, {QByteArray("\xff{", 2), 200, {}}, false,
         decodeFailure("GET", "/velbrin/battery-info", QString())},
        {"EmptyResponseFromEmptyBody", put, "/velbrin/ble/pairing", true, {QByteArray(""), 200, {}}, true,
         {plain(QStringLiteral("got response PUT /velbrin/ble/pairing "))}},
        {"EmptyResponseNeedsABody", put, "/velbrin/identify", true, {std::nullopt, 200, {}}, false,
         {noData("PUT", "/velbrin/identify")}},
        {"TransportError", get, "/velbrin/lights", false, {std::nullopt, std::nullopt, timedOut}, false,
         {nilResponse, noData("GET", "/velbrin/lights")}},
        {"ServerErrorWithoutBody", get, "/velbrin/lights", false, {std::nullopt, 500, {}}, false,
         {badStatus("500 internal server error", "GET", "/velbrin/lights"), noData("GET", "/velbrin/lights")}},
        {"UploadReplyLogged", put, "/velbrin/lights", false, {"{\"value\":1}", 200, {}}, true,
         {plain(QStringLiteral("got response PUT /velbrin/lights {\"value\":1}"))}},
        {"QuietSettingsUpload", put, "/velbrin/lights/settings", false, {"{}", 200, {}}, false, {}},
        {"QuietPairingInvalidUtf8", post, "/velbrin/ble/pairing", false, {QByteArray("\xff", 1), 200, {}}, false,
         {plain(QStringLiteral("got response POST /velbrin/ble/pairing "))}},
        {"PairingReadLoggedAndLoud", get, "/velbrin/ble/pairing", false, {"[]", 200, {}}, false,
         concatenated({plain(QStringLiteral("got response GET /velbrin/ble/pairing []"))},
                      decodeFailure("GET", "/velbrin/ble/pairing", QStringLiteral("[]")))},
    };
    // clang-format on
}

class DecodingReplyTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodingReplyTest, DeliversAndLogsAsTheReplyDeserves)
{
    const DecodeCase& c = GetParam();
    ScriptedTransport transport;
    transport.script.push_back(c.reply);
    ScriptedConnection connection(transport);
    // Has to exist before the send, so that nothing logged on the way is missed.
    LogCapture capture;

    int calls = 0;
    bool gotRecord = false;
    std::optional<HttpResponse> gotResponse;
    std::optional<TransportError> gotError;
    const auto request = makeRequest(c.method, c.path);
    bool sent = false;
    // The record type is a template argument, so the choice has to be made by a branch and the two
    // callbacks cannot be shared.
    if (c.emptyResponse) {
        sent = connection.sendRequestReturningResponse<EmptyResponse>(request, false, 0, 100,
                                                                      [&](std::unique_ptr<EmptyResponse> record,
                                                                          const std::optional<HttpResponse>& response,
                                                                          const std::optional<TransportError>& error) {
                                                                          ++calls;
                                                                          gotRecord = record != nullptr;
                                                                          gotResponse = response;
                                                                          gotError = error;
                                                                      });
    } else {
        // The options true, 3 and 90 differ from the false, 0 and 100 used elsewhere, so arguments
        // that were swapped or dropped on the way to the decoder would show up below.
        sent = connection.sendRequestReturningResponse<TestRecord>(
            request, true, 3, 90,
            [&](std::unique_ptr<TestRecord> record, const std::optional<HttpResponse>& response,
                const std::optional<TransportError>& error) {
                ++calls;
                gotRecord = record != nullptr;
                if (record) {
                    EXPECT_TRUE(record->options.ignoreTemperature);
                    EXPECT_EQ(record->options.deviceMinimumBrightness, 3);
                    EXPECT_EQ(record->options.deviceMaximumBrightness, 90);
                }
                gotResponse = response;
                gotError = error;
            });
    }
    ASSERT_TRUE(sent);
    transport.deliverAll();

    // The callback runs exactly once, also when decoding fails or no data came; failure shows as a
    // null record.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gotRecord, c.expectRecord);
    EXPECT_EQ(gotResponse.has_value(), c.reply.status.has_value());
    // EXPECT does not stop the test, so both optionals are checked again before they are
    // dereferenced.
    if (gotResponse && c.reply.status) {
        EXPECT_EQ(gotResponse->statusCode, *c.reply.status);
    }
    EXPECT_EQ(gotError.has_value(), c.reply.error.has_value());
    if (gotError && c.reply.error) {
        EXPECT_EQ(gotError->code, c.reply.error->code);
    }
    // Compares the entire list, so an extra line, a missing line or a changed order fails the
    // case.
    EXPECT_EQ(networkLines(capture), c.expectedLines);
}

INSTANTIATE_TEST_SUITE_P(Replies, DecodingReplyTest, testing::ValuesIn(decodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(RequestSendableTest, LogsEveryStatusOutsideTheSuccessRange)
{
    // The rows sit on the edges of the quiet range: 200 and 299 log nothing, while 199 and 300 do.
    // For 599 the text is only the general "server error".
    const struct {
        int status;
        const char* expectedText; // nullptr: nothing logged
    } cases[] = {
        {200, nullptr},
        {202, nullptr},
        {299, nullptr},
        {199, "got 199 informational for PUT http://127.0.0.1:9123/velbrin/lights"},
        {300, "got 300 multiple choices for PUT http://127.0.0.1:9123/velbrin/lights"},
        {400, "got 400 bad request for PUT http://127.0.0.1:9123/velbrin/lights"},
        {403, "got 403 forbidden for PUT http://127.0.0.1:9123/velbrin/lights"},
        {505, "got 505 http version not supported for PUT http://127.0.0.1:9123/velbrin/lights"},
        {599, "got 599 server error for PUT http://127.0.0.1:9123/velbrin/lights"},
    };
    for (const auto& c : cases) {
        ScriptedTransport transport;
        // Body, status and error are all set at once so that a single reply shows each being
        // passed through. The error adds no log line of its own here, since a response is present.
        transport.script.push_back({"ok", c.status, timedOut});
        ScriptedConnection connection(transport);
        LogCapture capture;
        std::optional<QByteArray> gotBody;
        std::optional<HttpResponse> gotResponse;
        std::optional<TransportError> gotError;
        // This call does no decoding and also writes no "got response" line, although PUT
        // /velbrin/lights is on the reply log list; the 200 row expects an empty log.
        ASSERT_TRUE(connection.sendRequest(makeRequest(RequestMethod::put, "/velbrin/lights", QByteArray("{}")),
                                           [&](const std::optional<QByteArray>& body,
                                               const std::optional<HttpResponse>& response,
                                               const std::optional<TransportError>& error) {
                                               gotBody = body;
                                               gotResponse = response;
                                               gotError = error;
                                           }));
        transport.deliverAll();

        // Everything is passed on unchanged, whatever the status.
        EXPECT_EQ(gotBody, QByteArray("ok"));
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(gotResponse.has_value());
        EXPECT_EQ(gotResponse->statusCode, c.status);
        ASSERT_TRUE(gotError.has_value());
        EXPECT_EQ(gotError->description, timedOut.description);
        std::vector<LoggedLine> expected;
        if (c.expectedText) {
            expected.push_back(prefixed(LogLevel::Default, QLatin1String(c.expectedText)));
        }
        EXPECT_EQ(networkLines(capture), expected) << c.status;
    }
}

TEST(RequestSendableTest, RefusedSendIsReportedAndNeverCompletes)
{
    ScriptedTransport transport;
    transport.accepts = false;
    ScriptedConnection connection(transport);
    LogCapture capture;
    int calls = 0;
    EXPECT_FALSE(connection.sendRequestReturningResponse<TestRecord>(
        makeRequest(RequestMethod::get, "/velbrin/lights"), false, 0, 100,
        [&](std::unique_ptr<TestRecord>, const std::optional<HttpResponse>&, const std::optional<TransportError>&) {
            ++calls;
        }));
    // Nothing is pending after a refusal, so this shows that the completion was not kept for
    // later. The caller learns of the refusal only through the return value.
    transport.deliverAll();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(networkLines(capture).empty());
}

TEST(RequestSendableTest, ReleasedConnectionDropsOutstandingReplies)
{
    ScriptedTransport transport;
    // Each of these replies would log something on a living connection: a "got response" line, a
    // 404 line and a nil response line. An empty log therefore shows that they are dropped before
    // logging, not just before the callback.
    transport.script = {{"{\"value\":1}", 200, {}}, {std::nullopt, 404, {}}, {std::nullopt, std::nullopt, timedOut}};
    auto connection = std::make_unique<ScriptedConnection>(transport);
    LogCapture capture;
    int calls = 0;
    const auto record = [&](std::unique_ptr<TestRecord>, const std::optional<HttpResponse>&,
                            const std::optional<TransportError>&) { ++calls; };
    const auto plainReply = [&](const std::optional<QByteArray>&, const std::optional<HttpResponse>&,
                                const std::optional<TransportError>&) { ++calls; };
    // The sends follow the order of the script, and the middle one covers the path without
    // decoding.
    ASSERT_TRUE(connection->sendRequestReturningResponse<TestRecord>(makeRequest(RequestMethod::put, "/velbrin/lights"),
                                                                     false, 0, 100, record));
    ASSERT_TRUE(connection->sendRequest(makeRequest(RequestMethod::get, "/velbrin/lights"), plainReply));
    ASSERT_TRUE(connection->sendRequestReturningResponse<TestRecord>(
        makeRequest(RequestMethod::get, "/velbrin/accessory-info"), false, 0, 100, record));

    // The completions now live only in the transport. When they run they must notice that the
    // connection is gone and not touch it.
    connection.reset();
    transport.deliverAll();

    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(networkLines(capture).empty());
}

TEST(RequestSendableTest, WillSendLineShowsTheBodyAsText)
{
    const QByteArray json = QByteArrayLiteral("{\"numberOfLights\":1,\"lights\":[{\"on\":1}]}");
    // Compresses the JSON in one call. In zlib, windowBits 15 selects the zlib wrapper and adding
    // 16 selects gzip, so one helper makes both formats.
    const auto compressed = [&json](int windowBits) {
        z_stream stream{};
        EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // deflateBound gives the largest size the output can have, so a single deflate call with
        // Z_FINISH can reach Z_STREAM_END. It needs the initialised stream to know the wrapper.
        QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(json.size()))), '\0');
        // The const_cast only satisfies zlib's pointer type; deflate reads its input and does not
        // write to it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.constData()));
        stream.avail_in = static_cast<uInt>(json.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        // The buffer was sized for the worst case, so the unused tail is cut off.
        out.truncate(static_cast<qsizetype>(stream.total_out));
        deflateEnd(&stream);
        return out;
    };
    const QByteArray zlibBody = compressed(15);
    const QByteArray gzipBody = compressed(15 + 16);

    // A body marked as deflated is shown unpacked, and if that fails as base64: "hello" becomes
    // "aGVsbG8=". Cutting 4 bytes removes the zlib checksum, so the stream never ends properly and
    // the whole body is shown as base64 rather than the part that could be unpacked. Invalid UTF-8
    // leaves the text empty, and an unknown path is left out, which gives the two spaces in "GET
    // x".
    const struct {
        const char* name;
        RequestMethod method;
        const char* path;
        std::optional<QByteArray> body;
        bool deflated;
        QString expected;
    } cases[] = {
        {"plain JSON", RequestMethod::put, "/velbrin/lights", json, false,
         QStringLiteral("will send request PUT /velbrin/lights ") + QString::fromUtf8(json)},
        {"no body", RequestMethod::put, "/velbrin/lights", std::nullopt, false,
         QStringLiteral("will send request PUT /velbrin/lights ")},
        {"zlib stream", RequestMethod::put, "/velbrin/lights", zlibBody, true,
         QStringLiteral("will send request PUT /velbrin/lights ") + QString::fromUtf8(json)},
        {"gzip stream", RequestMethod::put, "/velbrin/lights", gzipBody, true,
         QStringLiteral("will send request PUT /velbrin/lights ") + QString::fromUtf8(json)},
        {"not compressed", RequestMethod::put, "/velbrin/lights", QByteArray("hello"), true,
         QStringLiteral("will send request PUT /velbrin/lights aGVsbG8=")},
        {"truncated stream", RequestMethod::put, "/velbrin/lights", zlibBody.left(zlibBody.size() - 4), true,
         QStringLiteral("will send request PUT /velbrin/lights ") +
             QString::fromLatin1(zlibBody.left(zlibBody.size() - 4).toBase64())},
        {"invalid UTF-8", RequestMethod::post, "/velbrin/ble/pairing", QByteArray("\xc3(", 2), false,
         QStringLiteral("will send request POST /velbrin/ble/pairing ")},
        {"unknown path", RequestMethod::get, "/other", QByteArray("x"), false,
         QStringLiteral("will send request GET  x")},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        auto request = makeRequest(c.method, c.path, c.body);
        request->setDeflated(c.deflated);
        // Called directly and without a connection, so the line's format is tested apart from the
        // sending.
        RequestSendable::logWillSendRequest(*request, c.body);
        EXPECT_EQ(networkLines(capture), std::vector<LoggedLine>{plain(c.expected)}) << c.name;
    }
}

TEST(RequestSendableTest, FixedRequestLists)
{
    // The lists are independent and depend on method and path together. GET /velbrin/lights is in
    // the quiet list only, while PUT is in all three, and PUT /velbrin/accessory-info is logged
    // when sent but not when answered. The last row has a trailing slash, so its path is unknown
    // and it belongs to no list.
    const struct {
        RequestMethod method;
        const char* path;
        bool quietDecode;
        bool replyLogged;
        bool sendLogged;
    } cases[] = {
        {RequestMethod::get, "/velbrin/lights", true, false, false},
        {RequestMethod::put, "/velbrin/lights", true, true, true},
        {RequestMethod::post, "/velbrin/lights", true, true, true},
        {RequestMethod::get, "/velbrin/lights/settings", false, false, false},
        {RequestMethod::put, "/velbrin/lights/settings", true, false, false},
        {RequestMethod::get, "/velbrin/ble/pairing", false, true, true},
        {RequestMethod::put, "/velbrin/ble/pairing", true, true, true},
        {RequestMethod::get, "/velbrin/accessory-info", false, false, false},
        {RequestMethod::put, "/velbrin/accessory-info", false, false, true},
        {RequestMethod::post, "/velbrin/firmware-update/prepare", false, true, true},
        {RequestMethod::post, "/velbrin/firmware-update/execute", false, true, true},
        {RequestMethod::post, "/velbrin/firmware-update/data", false, false, false},
        {RequestMethod::get, "/velbrin/battery-info", false, false, false},
        {RequestMethod::put, "/velbrin/identify", false, false, false},
        {RequestMethod::get, "/status", false, false, false},
        {RequestMethod::put, "/velbrin/lights/", false, false, false},
    };
    for (const auto& c : cases) {
        const auto request = makeRequest(c.method, c.path);
        EXPECT_EQ(RequestSendable::isInQuietDecodeList(*request), c.quietDecode) << c.path;
        EXPECT_EQ(RequestSendable::isInReplyLogList(*request), c.replyLogged) << c.path;
        EXPECT_EQ(RequestSendable::isInSendLogList(*request), c.sendLogged) << c.path;
        // For an ordinary record type a failure is expected exactly when the request is in the
        // quiet list; for EmptyResponse it is expected whatever the request.
        EXPECT_EQ(RequestSendable::isDecodeFailureExpected<TestRecord>(*request), c.quietDecode) << c.path;
        EXPECT_TRUE(RequestSendable::isDecodeFailureExpected<EmptyResponse>(*request)) << c.path;
    }
}

TEST(RequestSendableTest, DescriptionsOfRequestsAndErrors)
{
    EXPECT_EQ(RequestSendable::requestDescription(*makeRequest(RequestMethod::post, "/velbrin/identify")),
              QStringLiteral("POST http://127.0.0.1:9123/velbrin/identify"));
    // An empty URL adds nothing, but the separating space after the method stays.
    EXPECT_EQ(RequestSendable::requestDescription(DeviceRequest(RequestMethod::get, QUrl())), QStringLiteral("GET "));
    EXPECT_EQ(timedOut.text(), QStringLiteral("Error Domain=NSURLErrorDomain Code=-1001 \"The request timed out.\""));
}

#include "RequestSendableTest.moc"

} // namespace LUMIDOCK_UNITY_ID
} // namespace
