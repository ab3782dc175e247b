/*
 * Runs HTTP replies written out as bytes through the parser and checks what it makes of them. One
 * table covers status, failure and decoded body, the other whether the connection may carry
 * another request. Each row becomes its own test with a fresh parser, so no state passes between
 * rows. A row's bytes go in through feed(), and finish() follows only where the row says the
 * connection ended, because some replies are complete only then.
 */
#include "devices/http/HttpReplyParser.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Status = HttpReplyParser::Status;
using Failure = HttpReplyParser::Failure;

// Writes one chunk: the size in hex, a line end, the data, a line end, so chunked("{}") gives
// "2\r\n{}\r\n". It adds no closing chunk; rows that need a finished body append "0\r\n\r\n"
// themselves.
QByteArray chunked(const QByteArray& data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// zlib stream of the text, as a "deflate" body carries it.
QByteArray deflated(const QByteArray& text)
{
    // qCompress() puts the uncompressed length in four bytes before the zlib stream. HTTP does not
    // carry that prefix, so it is cut off.
    return qCompress(text).mid(4);
}

struct ReplyCase {
    // Becomes the test's name, so it must be unique in its table and hold only letters, digits and
    // underscores.
    const char* label;
    QByteArray reply;
    bool closed; // the connection ends after the bytes
    Status status;
    // Empty for a reply that is read completely, as the parser must then report no failure.
    std::optional<Failure> failure;
    // Compared only when the reply completes; failing rows leave it empty.
    QByteArray body;
};

class HttpReplyParserTest : public testing::TestWithParam<ReplyCase> {};

// Fed at once and byte by byte, a reply reads the same.
TEST_P(HttpReplyParserTest, ReadsWithinBounds)
{
    const ReplyCase& c = GetParam();
    // The first piece size takes the whole reply in a single feed, the second splits it at each
    // byte, also inside line ends, chunk sizes and the compressed stream.
    for (const qsizetype piece : {c.reply.size(), qsizetype(1)}) {
        SCOPED_TRACE(piece);
        HttpReplyParser parser;
        Status status = Status::needMore;
        // Stops as soon as the parser reaches a verdict, so a row that fails early is not fed
        // further.
        for (qsizetype at = 0; at < c.reply.size() && status == Status::needMore; at += piece) {
            status = parser.feed(QByteArrayView(c.reply).sliced(at, std::min(piece, c.reply.size() - at)));
        }
        // finish() replaces the verdict of feed(): untilClose turns from needMore to complete
        // here, while cutShort, with 2 of its 4 announced bytes, turns to failed.
        if (c.closed) {
            status = parser.finish();
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(parser.failure(), c.failure);
        // For interimFirst this also shows that the status code kept is that of the final reply,
        // not the 100 before it.
        if (status == Status::complete) {
            EXPECT_EQ(parser.body(), c.body);
            EXPECT_EQ(parser.statusCode(), 200);
        }
    }
}

// Exactly the largest body allowed, so one more byte must fail. The rows largestBody and
// announcedTooLarge spell the limit out as 1048576 and 1048577 and have to change with it.
const QByteArray oneMiB(HttpReplyParser::maximumBodySize, 'x');

// The size limit is tried on several ways a body can arrive: announcedTooLarge fails on the header
// alone, chunksTooLarge on the sum of its chunks, inflatesTooLarge on the size after inflating.
// That last row sends a zlib stream labelled gzip and still expects bodyTooLarge, so the parser
// may not reject it as notInflatable. The fields of manyFields come to only 390 bytes, 65 lines of
// 6, and must already count as too large a head.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpReplyParserTest,
    testing::Values(
        ReplyCase{"length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", false, Status::complete, {}, "{}"},
        ReplyCase{"interimFirst",
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}",
                  false,
                  Status::complete,
                  {},
                  "{}"},
        ReplyCase{"chunked",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked("{\"a\"") + chunked(":1}") +
                      "0\r\n\r\n",
                  false,
                  Status::complete,
                  {},
                  "{\"a\":1}"},
        ReplyCase{"untilClose", "HTTP/1.1 200 OK\r\n\r\n{}", true, Status::complete, {}, "{}"},
        ReplyCase{"largestBody",
                  "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" + oneMiB,
                  false,
                  Status::complete,
                  {},
                  oneMiB},
        ReplyCase{"deflated",
                  "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n" + deflated("{\"on\":1}"),
                  true,
                  Status::complete,
                  {},
                  "{\"on\":1}"},
        ReplyCase{"announcedTooLarge",
                  "HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n",
                  false,
                  Status::failed,
                  Failure::bodyTooLarge,
                  {}},
        ReplyCase{"chunksTooLarge",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(oneMiB) + chunked("x"),
                  false,
                  Status::failed,
                  Failure::bodyTooLarge,
                  {}},
        ReplyCase{"untilCloseTooLarge",
                  "HTTP/1.1 200 OK\r\n\r\n" + oneMiB + "x",
                  false,
                  Status::failed,
                  Failure::bodyTooLarge,
                  {}},
        ReplyCase{"inflatesTooLarge",
                  "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + deflated(oneMiB + "x"),
                  true,
                  Status::failed,
                  Failure::bodyTooLarge,
                  {}},
        ReplyCase{"notInflatable",
                  "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n{}",
                  true,
                  Status::failed,
                  Failure::notInflatable,
                  {}},
        ReplyCase{"longHead",
                  "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(HttpReplyParser::maximumHeadSize, 'a'),
                  false,
                  Status::failed,
                  Failure::headTooLarge,
                  {}},
        ReplyCase{"manyFields",
                  "HTTP/1.1 200 OK\r\n" + QByteArray("X: y\r\n").repeated(65),
                  false,
                  Status::failed,
                  Failure::headTooLarge,
                  {}},
        ReplyCase{"notHttp", "SSH-2.0-OpenSSH\r\n", false, Status::failed, Failure::malformed, {}},
        ReplyCase{"badLength",
                  "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
                  false,
                  Status::failed,
                  Failure::malformed,
                  {}},
        ReplyCase{
            "cutShort", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n{}", true, Status::failed, Failure::malformed, {}},
        ReplyCase{"badChunk",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                  false,
                  Status::failed,
                  Failure::malformed,
                  {}}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.label); });

struct ReuseCase {
    const char* label;
    QByteArray reply;
    // Handed to the parser because the bytes cannot tell: headAnswer announces 90 bytes, none
    // follow, and it is still whole.
    bool headRequest;
    bool closed; // the connection ends after the bytes
    bool reusable;
};

class HttpConnectionReuseTest : public testing::TestWithParam<ReuseCase> {};

// A connection carries the next request only after a reply that ended exactly where its framing said, from a light
// that did not ask to close it.
TEST_P(HttpConnectionReuseTest, LeavesTheConnectionOpenOnlyAfterAWholeFramedReply)
{
    const ReuseCase& c = GetParam();
    HttpReplyParser parser(c.headRequest);
    // Fed in one piece, so bytes after the end, as in bytesPastTheBody, reach the parser together
    // with the reply. The returned status is ignored; only the reuse answer counts here.
    parser.feed(c.reply);
    if (c.closed) {
        parser.finish();
    }
    EXPECT_EQ(parser.leavesConnectionOpen(), c.reusable);
}

// Ends its own line, so a "\r\n" right after it closes the head.
const QByteArray lengthTwo = "Content-Length: 2\r\n";

// The rows turn on the defaults: HTTP/1.1 stays open unless Connection names close, also as one
// option among several, and HTTP/1.0 closes unless it names keep-alive. noContent has neither
// length nor chunks, yet ends with its head. unfinished and failed never reach a whole reply, so
// their connections may not be reused.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpConnectionReuseTest,
    testing::Values(
        ReuseCase{"http11", "HTTP/1.1 200 OK\r\n" + lengthTwo + "\r\n{}", false, false, true},
        ReuseCase{"http11Close", "HTTP/1.1 200 OK\r\n" + lengthTwo + "Connection: Close\r\n\r\n{}", false, false,
                  false},
        ReuseCase{"http11CloseAmongOptions",
                  "HTTP/1.1 200 OK\r\n" + lengthTwo + "Connection: keep-alive, close\r\n\r\n{}", false, false, false},
        ReuseCase{"http10", "HTTP/1.0 200 OK\r\n" + lengthTwo + "\r\n{}", false, false, false},
        ReuseCase{"http10KeepAlive", "HTTP/1.0 200 OK\r\n" + lengthTwo + "Connection: Keep-Alive\r\n\r\n{}", false,
                  false, true},
        ReuseCase{"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked("{}") + "0\r\n\r\n",
                  false, false, true},
        ReuseCase{"noContent", "HTTP/1.1 204 No Content\r\n\r\n", false, false, true},
        ReuseCase{"headAnswer", "HTTP/1.1 200 OK\r\nContent-Length: 90\r\n\r\n", true, false, true},
        ReuseCase{"untilClose", "HTTP/1.1 200 OK\r\n\r\n{}", false, true, false},
        ReuseCase{"bytesPastTheBody", "HTTP/1.1 200 OK\r\n" + lengthTwo + "\r\n{}HTTP", false, false, false},
        ReuseCase{"bytesPastTheChunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\nHTTP", false,
                  false, false},
        ReuseCase{"unfinished", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n{}", false, false, false},
        ReuseCase{"failed", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, false, false}),
    [](const testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.label); });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
