/*
 * Checks how JSON-RPC 2.0 messages are sorted, decoded, encoded and described. Most tests are
 * tables: a row holds a text or a way to build a message together with the expected outcome, and
 * one loop or parameterized test runs them all. Received texts go first through
 * JsonRpcReceivedMessage, which chooses between response, notification and request, and then
 * through each class's own decoder, which is more lenient in places. Later tests cover the
 * opposite direction, reading back what was encoded, the error texts, and the identifiers that
 * requests draw from a counter shared by all threads.
 */
#include "securechannel/jsonrpc/JsonRpcNotification.h"
#include "securechannel/jsonrpc/JsonRpcReceivedMessage.h"
#include "securechannel/jsonrpc/JsonRpcRequest.h"
#include "securechannel/jsonrpc/JsonRpcResponse.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <thread>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Kind = JsonRpcReceivedMessage::Kind;

// A value that is not JSON at all, as opposed to a JSON null. The tests below expect it to be
// written as null in a result or in error data, but to be left out as the params of a request.
const Json emptyValue = Json(Json::value_t::discarded);

// Reads up to the first zero byte, so a text containing one would be cut short there.
QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

// What a received text decodes as, with the fields a receiver acts on.
struct ReceivedCase {
    const char* text;
    Kind kind;
    // Numeric ids are expected in text form too, so 7 and "7" both appear here as "7".
    const char* id;             // id of the decoded message
    const char* resultOrParams; // encoded result (response) or params (notification, request); "" for none
    // Compared for responses only; empty means that the reply must not carry an error.
    std::optional<qint64> errorCode;
    const char* errorText; // part of the reasons when undecodable
};

// Adds no state of its own; it only ties the table of cases to the test below.
class ReceivedMessages : public ::testing::TestWithParam<ReceivedCase> {};

// Runs once for each row of the table and checks the fields that matter for the kind the row
// expects.
TEST_P(ReceivedMessages, DecodeAsTheRightKind)
{
    const ReceivedCase& c = GetParam();
    const JsonRpcReceivedMessage message = JsonRpcReceivedMessage::decode(bytes(c.text));
    // Has to stop on a wrong kind, because the branches below dereference the accessor of the
    // expected kind without checking it.
    ASSERT_EQ(message.kind(), c.kind) << c.text << " " << message.errors().toStdString();
    const QString expectedMember = QString::fromUtf8(c.resultOrParams);
    // An absent member becomes a null string, which QString treats as equal to an empty one. That
    // is how "" in the table stands for no member.
    const auto memberText = [](const std::optional<QByteArray>& member) {
        return member ? QString::fromUtf8(*member) : QString();
    };
    switch (c.kind) {
    case Kind::Response:
        EXPECT_EQ(message.response()->id(), QString::fromUtf8(c.id));
        EXPECT_EQ(memberText(message.response()->resultJSON()), expectedMember);
        // Turned into an optional code so that a reply without an error can be compared with an
        // empty expectation in the same line.
        EXPECT_EQ(message.response()->error() ? std::optional<qint64>(message.response()->error()->code())
                                              : std::nullopt,
                  c.errorCode);
        break;
    case Kind::Notification:
        // A notification never has an id of its own, so it reports the shared constant for none.
        EXPECT_EQ(message.notification()->id(), JsonRpcMessage::noID);
        EXPECT_EQ(memberText(message.notification()->paramsJSON()), expectedMember);
        EXPECT_FALSE(message.notification()->binary());
        break;
    case Kind::Request:
        EXPECT_EQ(message.request()->id(), QString::fromUtf8(c.id));
        // The method is what makes a message with an id a request and not a response.
        EXPECT_TRUE(message.request()->method().has_value());
        break;
    case Kind::Undecodable:
        // The reasons may hold more than the expected part, so a fragment such as "id" or "code"
        // is enough.
        EXPECT_TRUE(message.errors().contains(QString::fromUtf8(c.errorText))) << message.errors().toStdString();
        EXPECT_EQ(message.response(), nullptr);
        EXPECT_EQ(message.notification(), nullptr);
        EXPECT_EQ(message.request(), nullptr);
        break;
    }
}

// Rows worth knowing before a change: an id may be a string or an integer, but 1.5, true and
// 18446744073709551615, which is beyond the signed 64-bit range, are refused. A result without an
// id is undecodable, while an error without one is still a response, since a peer that could not
// read a request cannot name its id. A null result or null params counts as none. An error object
// needs an integer code, whereas its message may be missing but must not be a number.
INSTANTIATE_TEST_SUITE_P(
    JsonRpc, ReceivedMessages,
    ::testing::Values(
        ReceivedCase{R"({"jsonrpc":"2.0","id":7,"result":{}})", Kind::Response, "7", "{}", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":"7","result":{}})", Kind::Response, "7", "{}", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":-3,"result":[1,2]})", Kind::Response, "-3", "[1,2]", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":"5","result":{"on":1}})", Kind::Response, "5", R"({"on":1})", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":"5"})", Kind::Response, "5", "", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":"5","result":null})", Kind::Response, "5", "", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":"5","error":{"code":-32601,"message":"Method not found"}})",
                     Kind::Response, "5", "", -32601, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","error":{"code":-32600}})", Kind::Response, "", "", -32600, ""},
        // A reply marked as failed stays failed even when it also carries a result.
        ReceivedCase{R"({"jsonrpc":"2.0","id":"8","result":{"on":1},"error":{"code":-32000}})", Kind::Response, "8", "",
                     -32000, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","method":"notification.velbrin.lights","params":{"numberOfLights":1}})",
                     Kind::Notification,
                     "",
                     R"({"numberOfLights":1})",
                     {},
                     ""},
        ReceivedCase{R"({"jsonrpc":"2.0","method":"notification.velbrin.lights"})", Kind::Notification, "", "", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","method":"notification.velbrin.lights","params":null})",
                     Kind::Notification,
                     "",
                     "",
                     {},
                     ""},
        // A message with a method is the peer's request, never the reply to ours, whatever else it carries.
        ReceivedCase{R"({"jsonrpc":"2.0","id":"3","method":"getDevices"})", Kind::Request, "3", "", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":4,"method":"getDevices","result":{}})", Kind::Request, "4", "", {}, ""},
        ReceivedCase{R"({"jsonrpc":"2.0","id":4,"method":"x","error":{"code":1}})", Kind::Request, "4", "", {}, ""},
        ReceivedCase{
            R"({"jsonrpc":"1.0","id":"1","result":0})", Kind::Undecodable, "", "", {}, "Wrong jsonrpc version 1.0"},
        ReceivedCase{
            R"({"jsonrpc":"1.0","id":"1","method":"m"})", Kind::Undecodable, "", "", {}, "Wrong jsonrpc version 1.0"},
        ReceivedCase{R"({"id":"1","result":0})", Kind::Undecodable, "", "", {}, "jsonrpc"},
        ReceivedCase{R"({"jsonrpc":2.0,"id":"1","result":0})", Kind::Undecodable, "", "", {}, "jsonrpc"},
        ReceivedCase{R"({"jsonrpc":"2.0","id":true,"result":0})", Kind::Undecodable, "", "", {}, "id"},
        ReceivedCase{R"({"jsonrpc":"2.0","id":1.5,"result":0})", Kind::Undecodable, "", "", {}, "id"},
        ReceivedCase{R"({"jsonrpc":"2.0","id":18446744073709551615,"result":0})", Kind::Undecodable, "", "", {}, "id"},
        ReceivedCase{
            R"({"jsonrpc":"2.0","result":0})", Kind::Undecodable, "", "", {}, "id required for JSON-RPC response"},
        ReceivedCase{R"({"jsonrpc":"2.0","id":"2","error":{"message":"x"}})", Kind::Undecodable, "", "", {}, "code"},
        ReceivedCase{R"({"jsonrpc":"2.0","id":"2","error":{"code":"1"}})", Kind::Undecodable, "", "", {}, "code"},
        ReceivedCase{
            R"({"jsonrpc":"2.0","id":"2","error":{"code":1,"message":3}})", Kind::Undecodable, "", "", {}, "message"},
        ReceivedCase{R"({"jsonrpc":"2.0","method":7})", Kind::Undecodable, "", "", {}, "method"},
        ReceivedCase{R"([1,2])", Kind::Undecodable, "", "", {}, "not an object"},
        ReceivedCase{R"({"jsonrpc":"2.0",)", Kind::Undecodable, "", "", {}, "parse error"},
        ReceivedCase{"{\"jsonrpc\":\"2.0\",\"method\":\"\xff\"}", Kind::Undecodable, "", "", {}, "UTF-8"}));

// Decoding each class on its own gives the stated failure texts.
TEST(JsonRpc, EachClassRefusesWhatItCannotBe)
{
    struct Case {
        const char* text;
        // Hides which class does the decoding, so one table can hand the same text to different
        // decoders.
        std::function<QString(const QByteArray&)> decodeError;
        const char* error; // "" when it decodes
    };
    // Each of these returns just the error text, which is expected to be empty after a successful
    // decode.
    const auto responseError = [](const QByteArray& b) { return JsonRpcResponse::decode(b).error(); };
    const auto notificationError = [](const QByteArray& b) { return JsonRpcNotification::decode(b).error(); };
    const auto requestError = [](const QByteArray& b) { return JsonRpcRequest::decodeRequest(b).error(); };
    // The response decoder accepts a text with an id and a method, which the table above sorts as
    // a request. Telling the two apart is therefore the task of JsonRpcReceivedMessage, not of
    // this decoder. The request decoder asks for the least: the last row has neither method nor id
    // and still decodes.
    const std::vector<Case> cases = {
        {R"({"jsonrpc":"2.0","method":"notification.velbrin.lights"})", responseError,
         "id required for JSON-RPC response"},
        {R"({"jsonrpc":"2.0","method":"notification.velbrin.lights"})", notificationError, ""},
        {R"({"jsonrpc":"2.0","id":"3","method":"getDevices"})", notificationError,
         "id must not be set for JSON-RPC notification"},
        {R"({"jsonrpc":"2.0","id":3,"method":"getDevices"})", notificationError,
         "id must not be set for JSON-RPC notification"},
        {R"({"jsonrpc":"2.0","params":{}})", notificationError, "method required for JSON-RPC notification"},
        {R"({"jsonrpc":"2.0","id":"3","method":"getDevices"})", responseError, ""},
        {R"({"jsonrpc":"1.0","id":"1","result":0})", responseError, "Wrong jsonrpc version 1.0"},
        {R"({"jsonrpc":"2.1","method":"m"})", requestError, "Wrong jsonrpc version 2.1"},
        {R"({"jsonrpc":"2.0","params":[1]})", requestError, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.decodeError(bytes(c.text)), QString::fromUtf8(c.error)) << c.text;
    }
}

// A numeric id is kept as text, so 12 reads back as "12", while the params stay structured JSON.
// The second half decodes a message with nothing but the version, whose missing members must come
// back as absent and not as an error.
TEST(JsonRpc, DecodedRequestKeepsItsMembers)
{
    Decoded<JsonRpcRequest> request =
        JsonRpcRequest::decodeRequest(R"({"jsonrpc":"2.0","id":12,"method":"getDevices","params":{"a":[1]}})");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id(), QStringLiteral("12"));
    EXPECT_EQ(request->method(), QStringLiteral("getDevices"));
    EXPECT_EQ(request->params(), Json::parse(R"({"a":[1]})"));
    EXPECT_FALSE(request->binary());
    EXPECT_EQ(request->jsonrpc(), QStringLiteral("2.0"));

    Decoded<JsonRpcRequest> bare = JsonRpcRequest::decodeRequest(R"({"jsonrpc":"2.0"})");
    ASSERT_TRUE(bare);
    // A missing id reads as the same constant that notifications report.
    EXPECT_EQ(bare->id(), JsonRpcMessage::noID);
    EXPECT_FALSE(bare->method().has_value());
    EXPECT_FALSE(bare->params().has_value());
}

// Built messages encode to exactly these members (key order carries no meaning).
TEST(JsonRpc, EncodingTable)
{
    struct Case {
        // A function instead of a finished message, so that rows of different classes fit into one
        // table and each message is built when its row runs.
        std::function<QByteArray()> encode;
        const char* json;
    };
    // The rows separate absent from null. For a request, an id of std::nullopt is written as null,
    // while an empty string leaves the id out. Params given as std::nullopt or emptyValue are left
    // out, but a real JSON null is written. An error without message or data is written with its
    // code alone.
    const std::vector<Case> cases = {
        {[] { return JsonRpcResponse(JsonRpcMessage::noID, emptyValue).encoded(); },
         R"({"jsonrpc":"2.0","result":null})"},
        {[] { return JsonRpcResponse(QStringLiteral("4"), Json(nullptr)).encoded(); },
         R"({"jsonrpc":"2.0","id":"4","result":null})"},
        {[] {
             // The inner pair of braces makes an object with the single member "b", not an array.
             return JsonRpcResponse(QStringLiteral("4"), Json{{"b", 40.0}}).encoded();
         },
         R"({"jsonrpc":"2.0","id":"4","result":{"b":40}})"},
        {[] { return JsonRpcResponse(QStringLiteral("4"), JsonRpcError::internalError()).encoded(); },
         R"({"jsonrpc":"2.0","id":"4","error":{"code":-32603}})"},
        {[] {
             // Both special cases at once: an empty id is left out, and data that is not JSON is
             // written as null.
             return JsonRpcResponse(QString(), JsonRpcError::parseError(QStringLiteral("bad"), emptyValue)).encoded();
         },
         R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"bad","data":null}})"},
        {[] { return JsonRpcRequest(QStringLiteral("m"), std::nullopt, false, std::nullopt).encoded(); },
         R"({"jsonrpc":"2.0","id":null,"method":"m"})"},
        {[] { return JsonRpcRequest(QStringLiteral("m"), std::nullopt, false, QString()).encoded(); },
         R"({"jsonrpc":"2.0","method":"m"})"},
        {[] { return JsonRpcRequest(QStringLiteral("m"), emptyValue, false, QStringLiteral("9")).encoded(); },
         R"({"jsonrpc":"2.0","id":"9","method":"m"})"},
        {[] { return JsonRpcRequest(QStringLiteral("m"), Json(nullptr), false, QStringLiteral("9")).encoded(); },
         R"({"jsonrpc":"2.0","id":"9","method":"m","params":null})"},
        {[] { return JsonRpcRequest(std::nullopt, Json::array({1}), false, QStringLiteral("9")).encoded(); },
         R"({"jsonrpc":"2.0","id":"9","params":[1]})"},
        {[] { return JsonRpcNotification(QStringLiteral("applicationClosing"), std::nullopt).encoded(); },
         R"({"jsonrpc":"2.0","method":"applicationClosing"})"},
        {[] {
             // Text outside ASCII must survive encoding, whether it is written directly or
             // escaped.
             return JsonRpcNotification(QStringLiteral("n"), Json{{"x", "é"}}).encoded();
         },
         R"({"jsonrpc":"2.0","method":"n","params":{"x":"é"}})"},
    };
    for (const Case& c : cases) {
        const QByteArray encoded = c.encode();
        // Both sides are parsed first, so key order, spacing and the spelling of a number, such as
        // 40 or 40.0, make no difference. MemberBytes compares exact bytes.
        EXPECT_EQ(Json::parse(encoded.toStdString()), Json::parse(c.json)) << encoded.toStdString();
    }
}

// What we write reads back as the same message.
TEST(JsonRpc, EncodedMessagesReadBack)
{
    // Sets code, message and data together, so losing any of them on the way makes the comparison
    // fail.
    const JsonRpcError error(-32001, QStringLiteral("busy"), Json{{"retry", 2}});
    Decoded<JsonRpcResponse> response = JsonRpcResponse::decode(JsonRpcResponse(QStringLiteral("17"), error).encoded());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->id(), QStringLiteral("17"));
    ASSERT_TRUE(response->error().has_value());
    EXPECT_EQ(*response->error(), error);

    const JsonRpcNotification notification(QStringLiteral("n"), Json{{"a", 1}});
    Decoded<JsonRpcNotification> decoded = JsonRpcNotification::decode(notification.encoded());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->method(), notification.method());
    EXPECT_EQ(decoded->params(), notification.params());
}

// A peer that sends "data": null has sent data, so the null is kept and appears in dataJSON() and
// debugDescription(). Without the member, all three accessors are empty. The message is handled
// differently: a null message counts as absent.
TEST(JsonRpc, ErrorDataKeepsNullButNotAbsence)
{
    Decoded<JsonRpcError> withNull = JsonRpcError::fromJson(Json::parse(R"({"code":1,"data":null})"));
    ASSERT_TRUE(withNull);
    EXPECT_EQ(withNull->data(), Json(nullptr));
    EXPECT_EQ(withNull->dataJSON(), QByteArray("null"));
    EXPECT_EQ(withNull->debugDescription(), QStringLiteral("null"));

    Decoded<JsonRpcError> without = JsonRpcError::fromJson(Json::parse(R"({"code":1,"message":null})"));
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->data().has_value());
    EXPECT_FALSE(without->message().has_value());
    EXPECT_FALSE(without->dataJSON().has_value());
    EXPECT_FALSE(without->debugDescription().has_value());
}

// Checks the exact encoded bytes of single members. No value means the member is not there, while
// the four bytes "null" mean it is there and null.
TEST(JsonRpc, MemberBytes)
{
    EXPECT_FALSE(JsonRpcResponse(QStringLiteral("1"), JsonRpcError::internalError()).resultJSON().has_value());
    EXPECT_EQ(JsonRpcResponse(QStringLiteral("1"), emptyValue).resultJSON(), QByteArray("null"));
    // A floating-point value without a fraction is written as an integer, "2" and not "2.0".
    EXPECT_EQ(JsonRpcResponse(QStringLiteral("1"), Json(2.0)).resultJSON(), QByteArray("2"));
    EXPECT_FALSE(JsonRpcNotification(QStringLiteral("n"), std::nullopt).paramsJSON().has_value());
    // The result is JSON and not plain text, so a string keeps its quotation marks.
    EXPECT_EQ(JsonRpcNotification(QStringLiteral("n"), Json("x")).paramsJSON(), QByteArray("\"x\""));
    // An empty array is still data and must not be taken for none.
    EXPECT_EQ(JsonRpcError(1, std::nullopt, Json::array()).dataJSON(), QByteArray("[]"));
}

// The code selects the first part of the text, and the message follows after a colon; without a
// message the text ends in a full stop.
TEST(JsonRpc, ErrorDescriptions)
{
    struct Case {
        JsonRpcError error;
        const char* description;
    };
    // The later rows probe the edges of the ranges. -32000 and -32099 are the ends of the server
    // range. -32100 and -32768 lie outside it but within the reserved block, so they are unknown.
    // -32769 and -31999 lie just outside that block and count as client errors. -32603 is
    // recognised by its number, whether it comes from the factory or from the constructor.
    const std::vector<Case> cases = {
        {JsonRpcError::parseError(QStringLiteral("bad json")), "Parse error from JSON-RPC API: bad json"},
        {JsonRpcError::invalidRequest(QStringLiteral("x")), "Invalid request error from JSON-RPC API: x"},
        {JsonRpcError::methodNotFound(QStringLiteral("getX")), "Method not found error from JSON-RPC API: getX"},
        {JsonRpcError::invalidParameters(QStringLiteral("p")), "Invalid parameters error from JSON-RPC API: p"},
        {JsonRpcError::internalError(), "Internal server error from JSON-RPC API."},
        {JsonRpcError(-32603, QStringLiteral("m"), std::nullopt), "Internal server error from JSON-RPC API: m"},
        {JsonRpcError(-32000, std::nullopt, std::nullopt), "Server error from JSON-RPC API."},
        {JsonRpcError(-32099, std::nullopt, std::nullopt), "Server error from JSON-RPC API."},
        {JsonRpcError(-32100, std::nullopt, std::nullopt), "Unknown error from JSON-RPC API."},
        {JsonRpcError(-32768, std::nullopt, std::nullopt), "Unknown error from JSON-RPC API."},
        {JsonRpcError(-32769, std::nullopt, std::nullopt), "Client error from JSON-RPC API."},
        {JsonRpcError(-31999, std::nullopt, std::nullopt), "Client error from JSON-RPC API."},
        {JsonRpcError::applicationSpecificError(-1, QStringLiteral("app")), "Client error from JSON-RPC API: app"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.localizedDescription(), QString::fromUtf8(c.description)) << c.error.code();
    }
    // An application's own code is passed through unchanged, and the debug text is the encoded
    // data, not the message.
    const JsonRpcError factory = JsonRpcError::applicationSpecificError(5, QStringLiteral("m"), Json{{"k", 1}});
    EXPECT_EQ(factory.code(), 5);
    EXPECT_EQ(factory.debugDescription(), QStringLiteral(R"({"k":1})"));
    EXPECT_EQ(JsonRpcError::errorDomain(), QStringLiteral("com.trandel.ld.json-rpc"));
}

// Replies are matched to requests by id, so two threads must never draw the same one. The test
// first checks the step of one on a single thread, then lets several threads draw at once and
// counts the distinct values.
TEST(JsonRpc, IdentifiersCountUpAndAreUniqueAcrossThreads)
{
    // Compared with the first value drawn and not with 1, as other tests in the same process may
    // have drawn identifiers before.
    const quint64 first = JsonRpcRequest::nextIdentifier().toULongLong();
    EXPECT_GE(first, 1u);
    // Holds only while no other thread draws, so it has to come before the workers start.
    EXPECT_EQ(JsonRpcRequest::nextIdentifier().toULongLong(), first + 1);

    constexpr int threads = 4;
    constexpr int perThread = 2000;
    // Sized before any thread starts and not resized afterwards. Each worker appends to its own
    // inner list, so the lists need no lock and the only shared state under test is the counter.
    std::vector<std::vector<QString>> taken(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value, since the loop changes it while earlier workers are
        // still running.
        workers.emplace_back([&taken, t] {
            for (int i = 0; i < perThread; ++i) {
                taken[t].push_back(JsonRpcRequest::nextIdentifier());
            }
        });
    }
    for (std::thread& worker : workers) {
        // The lists may be read only after all workers have ended, and destroying a thread that
        // was not joined would end the program.
        worker.join();
    }
    QSet<QString> unique;
    for (const auto& list : taken) {
        for (const QString& id : list) {
            unique.insert(id);
        }
    }
    // 4 threads with 2000 draws each must give 8000 distinct texts; a single repeat would leave
    // the set smaller.
    EXPECT_EQ(unique.size(), threads * perThread);
    // Counting starts at 1, so "0" is never handed out.
    EXPECT_FALSE(unique.contains(QStringLiteral("0")));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
