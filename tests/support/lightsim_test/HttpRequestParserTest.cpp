/*
 * Feeds complete byte buffers to HttpRequestParser::parse, with no socket involved, and checks
 * what it makes of them. A table of named inputs runs through one parameterised test that compares
 * the outcome and the HTTP error status. A separate test looks inside a completed request and at
 * the number of bytes it used, which is what a caller needs to find the next request in the same
 * buffer.
 */
#include "tests/support/lightsim/HttpRequestParser.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores. errorStatus is 0 unless the outcome is Invalid.
struct ParseCase {
    const char* name;
    QByteArray input;
    HttpRequestParser::Outcome outcome;
    int errorStatus;
};

class HttpRequestParserTest : public testing::TestWithParam<ParseCase> {};

TEST_P(HttpRequestParserTest, AcceptsOnlyWellFormedRequests)
{
    const HttpRequestParser::Result result = HttpRequestParser::parse(GetParam().input);
    EXPECT_EQ(result.outcome, GetParam().outcome) << result.error.toStdString();
    EXPECT_EQ(result.errorStatus, GetParam().errorStatus);
}

const QByteArray host = "Host: 127.0.0.1\r\n";

// Most inputs break one rule. "bareLineFeeds" ends in a proper blank line, so the head counts as
// finished. "conflictingLengths" carries three body bytes, enough for either length.
// "bodyTooLarge" announces 1 MiB plus one byte and is refused on the header alone, while
// "headTooLarge" has no closing blank line yet must not answer NeedMore.
INSTANTIATE_TEST_SUITE_P(
    Requests, HttpRequestParserTest,
    testing::Values(
        ParseCase{"complete", "PUT /velbrin/lights HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}",
                  HttpRequestParser::Outcome::Complete, 0},
        ParseCase{"bodyPending", "PUT /velbrin/lights HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n{}",
                  HttpRequestParser::Outcome::NeedMore, 0},
        ParseCase{"headPending", "GET /velbrin/lights HTTP/1.1\r\n" + host, HttpRequestParser::Outcome::NeedMore, 0},
        ParseCase{"bareLineFeeds", "GET /velbrin/lights HTTP/1.1\nHost: x\n\n\r\n\r\n",
                  HttpRequestParser::Outcome::Invalid, 400},
        ParseCase{"noHost", "GET /velbrin/lights HTTP/1.1\r\n\r\n", HttpRequestParser::Outcome::Invalid, 400},
        ParseCase{"absoluteTarget", "GET http://x/velbrin/lights HTTP/1.1\r\n" + host + "\r\n",
                  HttpRequestParser::Outcome::Invalid, 400},
        ParseCase{"http2", "GET / HTTP/2.0\r\n" + host + "\r\n", HttpRequestParser::Outcome::Invalid, 505},
        ParseCase{"conflictingLengths",
                  "PUT / HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}}",
                  HttpRequestParser::Outcome::Invalid, 400},
        ParseCase{"signedLength", "PUT / HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n",
                  HttpRequestParser::Outcome::Invalid, 400},
        ParseCase{"chunked", "PUT / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                  HttpRequestParser::Outcome::Invalid, 501},
        ParseCase{"foldedHeader", "GET / HTTP/1.1\r\n" + host + " folded\r\n\r\n", HttpRequestParser::Outcome::Invalid,
                  400},
        ParseCase{"bodyTooLarge", "PUT / HTTP/1.1\r\n" + host + "Content-Length: 1048577\r\n\r\n",
                  HttpRequestParser::Outcome::Invalid, 413},
        ParseCase{"headTooLarge", "GET / HTTP/1.1\r\n" + host + "X: " + QByteArray(20000, 'a'),
                  HttpRequestParser::Outcome::Invalid, 431}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(HttpRequestParser, SplitsTargetAndFramesPipelinedRequests)
{
    const QByteArray first = "PUT /velbrin/firmware-update/data?offset=8192 HTTP/1.1\r\n" + host +
                             "Connection: close\r\nContent-Length: 3\r\n\r\nabc";
    // The second request stops after its first line; that must not disturb the first one, whose
    // size alone is reported as consumed.
    const HttpRequestParser::Result result = HttpRequestParser::parse(first + "GET / HTTP/1.1\r\n");

    ASSERT_EQ(result.outcome, HttpRequestParser::Outcome::Complete);
    EXPECT_EQ(result.consumed, first.size());
    EXPECT_EQ(result.request.method, "PUT");
    EXPECT_EQ(result.request.path, QStringLiteral("/velbrin/firmware-update/data"));
    EXPECT_EQ(result.request.query, QStringLiteral("offset=8192"));
    EXPECT_EQ(result.request.body, "abc");
    // HTTP/1.1 keeps connections open by default, so this shows that the Connection header was
    // honoured.
    EXPECT_FALSE(result.request.keepAlive);
    // The header was sent as "Content-Length"; the lower-case lookup must still find it.
    EXPECT_EQ(result.request.header("content-length"), "3");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
