/*
 * Checks how a DeviceRequest is classified by its URL, marked as compressed and turned into the
 * UrlRequest that goes out. Small tables pair an input with its expected result, where nullopt
 * stands for input that must be refused. The enum tests share expectRawValues, and the request
 * tests build their URLs with lightUrl and stop at the QNetworkRequest with its method and body,
 * so no network is touched.
 */
#include "foundation/requests/DeviceRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

using seconds = std::chrono::duration<double>;

// The host part ends without a slash, so the argument has to bring its own leading one.
QUrl lightUrl(const char* pathAndQuery)
{
    return QUrl(QStringLiteral("http://192.168.1.20:9123") + QLatin1String(pathAndQuery));
}

template <typename Enum> struct RawValueCase {
    const char* text;
    std::optional<Enum> expected;
};

// Parsing gives the expected case, and the case's raw value is the text again.
template <typename Enum, std::size_t Size>
void expectRawValues(const RawValueCase<Enum> (&cases)[Size], std::optional<Enum> (*parse)(const QString&))
{
    for (const auto& c : cases) {
        const std::optional<Enum> value = parse(QLatin1String(c.text));
        EXPECT_EQ(value, c.expected) << c.text;
        // A refused text has no enum value to turn back, so the round trip is checked only for
        // accepted ones.
        if (value) {
            EXPECT_EQ(rawValue(*value), QLatin1String(c.text));
        }
    }
}

TEST(RequestPathsTest, MethodsParseExactly)
{
    // Matching is on the whole text: lower case and a trailing space are refused just like the
    // unlisted PATCH.
    const RawValueCase<RequestMethod> cases[] = {
        {"GET", RequestMethod::get}, {"PUT", RequestMethod::put}, {"POST", RequestMethod::post},
        {"get", std::nullopt},       {"PATCH", std::nullopt},     {"GET ", std::nullopt},
        {"", std::nullopt},
    };
    expectRawValues(cases, &requestMethodFromRawValue);
}

TEST(RequestPathsTest, PathsParseExactly)
{
    // A raw value is the full path with its leading slash, so a trailing slash, other letter case
    // or an attached query makes it unknown.
    const RawValueCase<RequestUrl> cases[] = {
        {"/velbrin/accessory-info", RequestUrl::accessoryInfo},
        {"/velbrin/lights", RequestUrl::lights},
        {"/velbrin/lights/settings", RequestUrl::lightsSettings},
        {"/velbrin/firmware-update/prepare", RequestUrl::firmwareUpdatePrepare},
        {"/velbrin/firmware-update/data", RequestUrl::firmwareUpdateData},
        {"/velbrin/firmware-update/execute", RequestUrl::firmwareUpdateExecute},
        {"/velbrin/identify", RequestUrl::identify},
        {"/velbrin/battery-info", RequestUrl::batteryInfo},
        {"/velbrin/ble/pairing", RequestUrl::blePairing},
        {"/status", RequestUrl::usbStatus},
        {"/velbrin/lights/", std::nullopt},
        {"/VELBRIN/LIGHTS", std::nullopt},
        {"/velbrin/lights?x=1", std::nullopt},
        {"velbrin/lights", std::nullopt},
        {"", std::nullopt},
    };
    expectRawValues(cases, &requestUrlFromRawValue);
}

TEST(DeviceRequestTest, ClassifiesItsUrlByTheDecodedPath)
{
    // Query and fragment lie outside the path and do not matter, and %2D counts as the hyphen it
    // encodes. An extra prefix such as /api makes it a different path.
    const struct {
        const char* url;
        std::optional<RequestUrl> expected;
    } cases[] = {
        {"http://192.168.1.20:9123/velbrin/lights?offset=4096", RequestUrl::lights},
        {"http://192.168.1.20:9123/velbrin/lights#top", RequestUrl::lights},
        {"http://192.168.1.20:9123/velbrin/accessory%2Dinfo", RequestUrl::accessoryInfo},
        {"http://192.168.1.20:9123/api/velbrin/lights", std::nullopt},
        {"http://192.168.1.20:9123/velbrin/lights/", std::nullopt},
        {"http://192.168.1.20:9123", std::nullopt},
    };
    for (const auto& c : cases) {
        const DeviceRequest request(RequestMethod::get, QUrl(QLatin1String(c.url)));
        EXPECT_EQ(request.requestUrl(), c.expected) << c.url;
    }
}

TEST(DeviceRequestTest, DeflateFlagLivesInTheContentEncodingHeader)
{
    DeviceRequest request(RequestMethod::put, lightUrl("/velbrin/lights"), QByteArray("x"));
    EXPECT_FALSE(request.isDeflated());
    request.setDeflated(false);
    EXPECT_FALSE(request.isDeflated());

    // Setting twice and clearing once leaves the flag off, so it is a state and not a count.
    request.setDeflated(true);
    request.setDeflated(true);
    EXPECT_TRUE(request.isDeflated());

    request.setDeflated(false);
    EXPECT_FALSE(request.isDeflated());
    request.setDeflated(true);
    EXPECT_TRUE(request.isDeflated());
}

TEST(UrlRequestTest, CarriesMethodBodyAndOnlyTheRequestsOwnHeaders)
{
    const DeviceRequest read(RequestMethod::get, lightUrl("/velbrin/lights"));
    const UrlRequest readRequest = read.urlRequest(seconds(7.5));
    EXPECT_EQ(readRequest.request.url(), lightUrl("/velbrin/lights"));
    EXPECT_EQ(readRequest.method, QByteArray("GET"));
    // A request made without a body yields nullopt, which is distinct from an empty body.
    EXPECT_EQ(readRequest.body, std::nullopt);
    EXPECT_TRUE(readRequest.request.rawHeaderList().isEmpty());
    EXPECT_EQ(readRequest.request.transferTimeout(), 7500);

    // The body is handed on byte for byte; marking the request as deflated compresses nothing by
    // itself.
    DeviceRequest upload(RequestMethod::put, lightUrl("/velbrin/lights"), QByteArray("\x78\x9c", 2));
    upload.setDeflated(true);
    upload.setDeflated(true);
    const UrlRequest uploadRequest = upload.urlRequest(seconds(7.5));
    EXPECT_EQ(uploadRequest.method, QByteArray("PUT"));
    EXPECT_EQ(uploadRequest.body, QByteArray("\x78\x9c", 2));
    // Comparing the entire header list shows that the second setDeflated(true) added no duplicate
    // and that no other header came along.
    EXPECT_EQ(uploadRequest.request.rawHeaderList(), QList<QByteArray>{QByteArray("Content-Encoding")});
    EXPECT_EQ(uploadRequest.request.rawHeader("Content-Encoding"), QByteArray("deflate"));

    upload.setDeflated(false);
    EXPECT_TRUE(upload.urlRequest(seconds(7.5)).request.rawHeaderList().isEmpty());
}

TEST(UrlRequestTest, TimeoutFollowsTheSettingButNeverBecomesUnlimited)
{
    // Seconds become whole milliseconds in an int: 0.0001 s is 0.1 ms and goes up to 1, while 1e12
    // s is 1e15 ms and is capped at the int maximum. NaN has its own row because it compares false
    // with any number, so a plain test for values up to zero would let it through.
    const struct {
        double setting;
        int expectedMilliseconds;
    } cases[] = {
        {15, 15000},
        {0.0001, 1}, // rounds up: zero would mean no timeout at all
        {0, 60000},  // also what a missing setting reads as
        {-3, 60000},
        {std::numeric_limits<double>::quiet_NaN(), 60000},
        {1e12, std::numeric_limits<int>::max()},
    };
    const DeviceRequest request(RequestMethod::get, lightUrl("/velbrin/lights"));
    for (const auto& c : cases) {
        EXPECT_EQ(request.urlRequest(seconds(c.setting)).request.transferTimeout(), c.expectedMilliseconds)
            << c.setting;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
