/*
 * Checks how device requests turn into JSON-RPC requests or binary frames, and how notification
 * names lead back to documents. The tests run tables of cases through static mapping functions and
 * compare the outcome with literals. A request that cannot be expressed comes back as an empty
 * optional plus a failure text. The id counter outlives a single call, so ids are compared with
 * each other and not with fixed numbers.
 */
#include "securechannel/websocket/DeviceRequestMapping.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QUrl base(QStringLiteral("wss://light.local:443"));

// Leaving out the body gives std::nullopt, which the mapping treats differently from a body
// holding the text null.
DeviceRequest request(RequestMethod method, const char* pathAndQuery, std::optional<QByteArray> body = std::nullopt)
{
    return DeviceRequest(method, base.resolved(QUrl(QString::fromUtf8(pathAndQuery))), std::move(body));
}

Json json(const char* text)
{
    // The result is dereferenced unchecked, so the text must be valid JSON.
    return *JsonCoding::parse(text);
}

// Every path a secure light serves has a method per HTTP method; the others have none.
TEST(DeviceRequestMapping, MethodNamesJoinTheVerbAndThePath)
{
    struct Case {
        RequestMethod method;
        const char* path;
        std::optional<const char*> name;
    };
    // The query is dropped and slashes become dots: PUT on /velbrin/firmware-update/data?offset=0
    // gives put.velbrin.firmware-update.data. The path must match a served one exactly, so a
    // trailing slash or a capital L yields no name, and neither does battery-info despite its
    // similar shape.
    const Case cases[] = {
        {RequestMethod::get, "/velbrin/accessory-info", "get.velbrin.accessory-info"},
        {RequestMethod::put, "/velbrin/lights", "put.velbrin.lights"},
        {RequestMethod::get, "/velbrin/lights/settings", "get.velbrin.lights.settings"},
        {RequestMethod::put, "/velbrin/firmware-update/prepare", "put.velbrin.firmware-update.prepare"},
        {RequestMethod::put, "/velbrin/firmware-update/data?offset=0", "put.velbrin.firmware-update.data"},
        {RequestMethod::post, "/velbrin/firmware-update/execute", "post.velbrin.firmware-update.execute"},
        {RequestMethod::post, "/velbrin/identify", "post.velbrin.identify"},
        {RequestMethod::get, "/velbrin/battery-info", std::nullopt},
        {RequestMethod::put, "/velbrin/ble/pairing", std::nullopt},
        {RequestMethod::get, "/status", std::nullopt},
        {RequestMethod::get, "/velbrin/lights/", std::nullopt},
        {RequestMethod::get, "/velbrin/Lights", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<QString> name = DeviceRequestMapping::methodName(request(c.method, c.path));
        // Has to be an ASSERT: if the mapping alone had a name, going on would dereference the
        // empty c.name.
        ASSERT_EQ(name.has_value(), c.name.has_value());
        if (name) {
            EXPECT_EQ(*name, QString::fromUtf8(*c.name));
        }
    }
}

// The body becomes the parameters unchanged; a request without body has no "params" at all.
TEST(DeviceRequestMapping, TextRequestsCarryTheBodyAsParameters)
{
    struct Case {
        const char* name;
        DeviceRequest request;
        const char* expected; // the encoded request without its "id"
    };
    const Case cases[] = {
        {"upload", request(RequestMethod::put, "/velbrin/lights", R"({"numberOfLights":1,"lights":[{"on":1}]})"),
         R"({"jsonrpc":"2.0","method":"put.velbrin.lights","params":{"numberOfLights":1,"lights":[{"on":1}]}})"},
        {"read", request(RequestMethod::get, "/velbrin/accessory-info"),
         R"({"jsonrpc":"2.0","method":"get.velbrin.accessory-info"})"},
        {"JSON null body", request(RequestMethod::post, "/velbrin/identify", "null"),
         R"({"jsonrpc":"2.0","method":"post.velbrin.identify","params":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString failure;
        const std::optional<JsonRpcRequest> mapped = DeviceRequestMapping::jsonRpcRequest(c.request, &failure);
        ASSERT_TRUE(mapped) << failure.toStdString();
        EXPECT_FALSE(mapped->binary());
        // The id depends on how many requests were mapped before, so it is checked for its type
        // and then removed. Comparing parsed values instead of text keeps spacing out of the
        // result.
        Json encoded = *JsonCoding::parse(mapped->encoded());
        ASSERT_TRUE(encoded.contains("id"));
        EXPECT_TRUE(encoded["id"].is_string());
        encoded.erase("id");
        EXPECT_EQ(encoded, json(c.expected));
    }
}

// Ids count up by one per request sent; a request that cannot be expressed uses none.
TEST(DeviceRequestMapping, OnlyExpressibleRequestsUseUpAnId)
{
    QString failure;
    const auto first = DeviceRequestMapping::jsonRpcRequest(request(RequestMethod::get, "/velbrin/lights"), &failure);
    // Each is refused for a different reason: a path without a method, a body that is not JSON, an
    // offset that is not a number, and a piece without a body.
    const DeviceRequest refused[] = {
        request(RequestMethod::get, "/velbrin/battery-info"),
        request(RequestMethod::put, "/velbrin/lights", "{not json"),
        request(RequestMethod::put, "/velbrin/firmware-update/data?offset=x", "abc"),
        request(RequestMethod::put, "/velbrin/firmware-update/data?offset=0"),
    };
    for (const DeviceRequest& unusable : refused) {
        SCOPED_TRACE(unusable.url().toString().toStdString());
        // Cleared so that the text checked below must come from this call and not from an earlier
        // refusal.
        failure.clear();
        EXPECT_FALSE(DeviceRequestMapping::jsonRpcRequest(unusable, &failure));
        EXPECT_FALSE(failure.isEmpty());
    }
    const auto second = DeviceRequestMapping::jsonRpcRequest(request(RequestMethod::get, "/velbrin/lights"), &failure);
    ASSERT_TRUE(first && second);
    // If the first id is 7, the second must be 8 despite the four refusals between them. An id
    // that is not a number would read as 0 and fail the comparison.
    EXPECT_EQ(second->id()->toULongLong(), first->id()->toULongLong() + 1);
}

// A firmware piece is one binary frame: the offset as a signed 32-bit little-endian number, then the bytes. Only a
// decimal offset within range makes a frame.
TEST(DeviceRequestMapping, FirmwarePiecesBecomeOffsetPrefixedFrames)
{
    struct Case {
        const char* query;
        std::optional<QByteArray> prefix;
    };
    // 8192 is 0x2000, so with the lowest byte first it becomes 00 20 00 00. %2B is an encoded plus
    // sign, so that value reads +16, and -1 is four ff bytes in two's complement. Of two offsets
    // the first counts. 2147483648 is one above the largest signed 32-bit value, and a leading
    // space is refused, not trimmed.
    const Case cases[] = {
        {"?offset=8192", QByteArray::fromHex("00200000")},
        {"?offset=%2B16", QByteArray::fromHex("10000000")},
        {"?offset=-1", QByteArray::fromHex("ffffffff")},
        {"?offset=2147483647", QByteArray::fromHex("ffffff7f")},
        {"?offset=-2147483648", QByteArray::fromHex("00000080")},
        {"?offset=0&offset=5", QByteArray::fromHex("00000000")},
        {"?offset=2147483648", std::nullopt},
        {"?offset=-", std::nullopt},
        {"?offset=12a", std::nullopt},
        {"?offset=%2012", std::nullopt},
        {"?offset=", std::nullopt},
        {"?offset", std::nullopt},
        {"", std::nullopt},
    };
    const QByteArray piece(4096, '\x5a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string path = std::string("/velbrin/firmware-update/data") + c.query;
        QString failure;
        const std::optional<JsonRpcRequest> mapped =
            DeviceRequestMapping::jsonRpcRequest(request(RequestMethod::put, path.c_str(), piece), &failure);
        ASSERT_EQ(mapped.has_value(), c.prefix.has_value()) << failure.toStdString();
        if (mapped) {
            EXPECT_TRUE(mapped->binary());
            EXPECT_EQ(DeviceRequestMapping::binaryFrame(*mapped), *c.prefix + piece);
        }
    }
}

// The whole name must match in its exact case: notification.velbrin.light is no shorthand for
// lights, and a name starting with get. or a missing name gives no document.
TEST(DeviceRequestMapping, NotificationNamesMapExactlyToDocuments)
{
    struct Case {
        std::optional<const char*> method;
        std::optional<RequestUrl> path;
    };
    const Case cases[] = {
        {"notification.velbrin.accessory-info", RequestUrl::accessoryInfo},
        {"notification.velbrin.lights", RequestUrl::lights},
        {"notification.velbrin.lights.settings", RequestUrl::lightsSettings},
        {"notification.velbrin.light", std::nullopt},
        {"NOTIFICATION.VELBRIN.LIGHTS", std::nullopt},
        {"get.velbrin.lights", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.value_or("none"));
        const std::optional<QString> method =
            c.method ? std::optional<QString>(QString::fromUtf8(*c.method)) : std::nullopt;
        EXPECT_EQ(DeviceRequestMapping::requestUrl(method), c.path);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
