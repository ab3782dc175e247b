/*
 * Checks the parsing and building of ICMP echo messages on byte arrays alone, without a socket.
 * Packets start from the real echoRequest(), are turned into replies, optionally put behind an
 * IPv4 header, and then damaged in one place. The parser must give each damaged packet its own
 * status, so the order of its checks matters as well as the checks themselves. The checksum
 * function is used to build the replies and is therefore also tested against fixed values.
 */
#include "devices/pinger/IcmpPacket.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Layout = IcmpPacket::Layout;
using Status = IcmpPacket::Status;

// The two bytes differ, so an identifier read in the wrong byte order would not match.
constexpr quint16 ourIdentifier = 0x1234;

// An echo reply as the light sends it: the request with the reply type and a fresh checksum.
QByteArray reply(quint16 identifier, quint16 sequenceNumber, const QByteArray& payload = QByteArrayLiteral("abcdefgh"))
{
    QByteArray message = IcmpPacket::echoRequest(IcmpPacket::Family::ipv4, identifier, sequenceNumber, payload);
    message[0] = static_cast<char>(IcmpPacket::echoReplyV4);
    // The checksum field counts as zero while the sum is taken. The request's old value cannot
    // stay: changing the type from 8 to 0 takes 0x0800 off the sum it was made for.
    message[2] = 0;
    message[3] = 0;
    const quint16 sum = IcmpPacket::checksum(message);
    // The sum is stored high byte first, in network order, whatever the byte order of the machine.
    message[2] = static_cast<char>(sum >> 8);
    message[3] = static_cast<char>(sum & 0xff);
    return message;
}

// The checksum stays zero here, as echoRequest() leaves it for IPv6. The case "ipv6Reply" is
// expected to parse, so the parser must not verify the checksum for this layout.
QByteArray replyV6(quint16 identifier, quint16 sequenceNumber)
{
    QByteArray message = IcmpPacket::echoRequest(IcmpPacket::Family::ipv6, identifier, sequenceNumber, "payload");
    message[0] = static_cast<char>(IcmpPacket::echoReplyV6);
    return message;
}

// The message behind an IPv4 header of the given length (in 32-bit words), as a raw socket delivers it.
QByteArray withIpHeader(const QByteArray& message, int headerWords = 5, quint8 protocol = 1, int extraLength = 0)
{
    // The fields not set below stay zero, the header's own checksum among them; the parser is
    // expected to accept that.
    QByteArray header(headerWords * 4, '\0');
    // The high half is the version, the low half the length in 32-bit words: five words give 0x45
    // and a header of 20 bytes.
    header[0] = static_cast<char>(0x40 | headerWords);
    // The default reply has 8 header and 8 payload bytes, so behind a 20-byte header the total is
    // 36. The extra length makes the field lie: with 10 it claims 46 bytes, more than there are,
    // and with -20 it claims 16, less than the header itself.
    const int total = static_cast<int>(header.size() + message.size()) + extraLength;
    header[2] = static_cast<char>(total >> 8);
    header[3] = static_cast<char>(total & 0xff);
    header[8] = 64;
    header[9] = static_cast<char>(protocol);
    return header + message;
}

// The array is taken by value, so the change is made to a copy. Nothing else is adjusted, so a
// checksum that covers the byte no longer fits.
QByteArray with(QByteArray bytes, qsizetype index, char value)
{
    bytes[index] = value;
    return bytes;
}

// The packet is a function, so it is built when the test runs and not while the suite is
// registered. Without an identifier every one is accepted, as "datagramReply" shows with 999. The
// sequence number is compared only for an echo reply; elsewhere it is a filler.
struct ParseCase {
    const char* name;
    std::function<QByteArray()> packet;
    Layout layout;
    std::optional<quint16> identifier;
    Status status;
    quint16 sequenceNumber;
};

class ParseEchoReplyTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseEchoReplyTest, ReadsRepliesAndRejectsEverythingElseWithAReason)
{
    const ParseCase& c = GetParam();
    const IcmpPacket::Parsed parsed = IcmpPacket::parseEchoReply(c.packet(), c.layout, c.identifier);

    EXPECT_EQ(parsed.status, c.status);
    // Three outcomes are told apart: a reply has its number and no reason, a rejected packet must
    // carry a reason, and for another kind of message the reason is left unchecked.
    if (c.status == Status::echoReply) {
        EXPECT_EQ(parsed.sequenceNumber, c.sequenceNumber);
        EXPECT_TRUE(parsed.reason.isEmpty());
    } else if (c.status != Status::otherMessage) {
        EXPECT_FALSE(parsed.reason.isEmpty()) << "a rejected packet is logged with its reason";
    }
}

// Some cases fix the order of the checks. "nonZeroCode" changes byte 1 without a new checksum, so
// malformed is reported only if the code is tested before the sum. The trailing "junk" lies beyond
// the total length of 36 and has to be cut off before summing. First bytes of 0x44 and 0x4f claim
// headers of 16 and 60 bytes, one below the minimum of 20, the other longer than the 36-byte
// packet; 0x65 claims version 6. The cut IP header has 19 bytes, one too few.
INSTANTIATE_TEST_SUITE_P(
    Packets, ParseEchoReplyTest,
    ::testing::Values(
        ParseCase{"datagramReply", [] { return reply(999, 7); }, Layout::ipv4, std::nullopt, Status::echoReply, 7},
        ParseCase{"rawReply", [] { return withIpHeader(reply(ourIdentifier, 65535)); }, Layout::ipv4WithHeader,
                  ourIdentifier, Status::echoReply, 65535},
        ParseCase{"rawReplyWithIpOptions", [] { return withIpHeader(reply(ourIdentifier, 3), 6); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::echoReply, 3},
        ParseCase{"rawReplyWithTrailingBytesAfterTotalLength",
                  [] { return withIpHeader(reply(ourIdentifier, 4)) + QByteArrayLiteral("junk"); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::echoReply, 4},
        ParseCase{"emptyReplyPayload", [] { return reply(ourIdentifier, 5, {}); }, Layout::ipv4, std::nullopt,
                  Status::echoReply, 5},
        ParseCase{"ipv6Reply", [] { return replyV6(ourIdentifier, 9); }, Layout::ipv6, ourIdentifier, Status::echoReply,
                  9},
        ParseCase{"wrongIdentifierOnRawSocket", [] { return withIpHeader(reply(0x4321, 1)); }, Layout::ipv4WithHeader,
                  ourIdentifier, Status::wrongIdentifier, 0},
        ParseCase{"wrongIdentifierOnIpv6", [] { return replyV6(0x4321, 1); }, Layout::ipv6, ourIdentifier,
                  Status::wrongIdentifier, 0},
        ParseCase{"ownRequestSeenOnLoopback",
                  [] { return withIpHeader(IcmpPacket::echoRequest(IcmpPacket::Family::ipv4, ourIdentifier, 1, "x")); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::otherMessage, 0},
        ParseCase{"ipv6Request",
                  [] { return IcmpPacket::echoRequest(IcmpPacket::Family::ipv6, ourIdentifier, 1, "x"); }, Layout::ipv6,
                  ourIdentifier, Status::otherMessage, 0},
        ParseCase{"empty", [] { return QByteArray(); }, Layout::ipv4, std::nullopt, Status::truncated, 0},
        ParseCase{"sevenBytes", [] { return reply(ourIdentifier, 1).left(7); }, Layout::ipv4, std::nullopt,
                  Status::truncated, 0},
        ParseCase{"ipv6SevenBytes", [] { return replyV6(ourIdentifier, 1).left(7); }, Layout::ipv6, ourIdentifier,
                  Status::truncated, 0},
        ParseCase{"ipHeaderCut", [] { return withIpHeader(reply(ourIdentifier, 1)).left(19); }, Layout::ipv4WithHeader,
                  ourIdentifier, Status::truncated, 0},
        ParseCase{"icmpHeaderCutBehindIpHeader", [] { return withIpHeader(reply(ourIdentifier, 1).left(4)); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::truncated, 0},
        ParseCase{"totalLengthBeyondPacket", [] { return withIpHeader(reply(ourIdentifier, 1), 5, 1, 10); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::truncated, 0},
        ParseCase{"totalLengthInsideHeader", [] { return withIpHeader(reply(ourIdentifier, 1), 5, 1, -20); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::malformed, 0},
        ParseCase{"headerLengthBelowMinimum", [] { return with(withIpHeader(reply(ourIdentifier, 1)), 0, 0x44); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::malformed, 0},
        ParseCase{"headerLengthBeyondPacket", [] { return with(withIpHeader(reply(ourIdentifier, 1)), 0, 0x4f); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::malformed, 0},
        ParseCase{"notIpv4", [] { return with(withIpHeader(reply(ourIdentifier, 1)), 0, 0x65); },
                  Layout::ipv4WithHeader, ourIdentifier, Status::malformed, 0},
        ParseCase{"notIcmp", [] { return withIpHeader(reply(ourIdentifier, 1), 5, 17); }, Layout::ipv4WithHeader,
                  ourIdentifier, Status::malformed, 0},
        ParseCase{"nonZeroCode", [] { return with(reply(ourIdentifier, 1), 1, 3); }, Layout::ipv4, std::nullopt,
                  Status::malformed, 0},
        ParseCase{"badChecksum", [] { return with(reply(ourIdentifier, 1), 9, 'Z'); }, Layout::ipv4, std::nullopt,
                  Status::badChecksum, 0}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(IcmpPacketTest, ChecksumFollowsTheInternetChecksum)
{
    struct Case {
        QByteArray bytes;
        quint16 checksum;
    };
    // For the odd input, 0xddf2 plus 0xab00 is 0x188f2; the carry folds back to 0x88f3, whose
    // complement is 0x770c. Three words of 0xffff add up to 0x2fffd, which folds to 0xffff and
    // gives 0. No input leaves the sum at 0, hence 0xffff.
    const std::vector<Case> cases = {
        // The worked example of RFC 1071: sum 0xddf2, complement 0x220d.
        {QByteArray::fromHex("0001f203f4f5f6f7"), 0x220d},
        // An odd byte counts as the high half of a last word.
        {QByteArray::fromHex("0001f203f4f5f6f7ab"), 0x770c},
        {QByteArray(), 0xffff},
        // Carries fold back in more than once.
        {QByteArray::fromHex("ffffffffffff"), 0x0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IcmpPacket::checksum(c.bytes), c.checksum) << c.bytes.toHex().constData();
    }
}

TEST(IcmpPacketTest, EchoRequestCarriesTypeIdentifierSequenceAndPayload)
{
    const QByteArray v4 = IcmpPacket::echoRequest(IcmpPacket::Family::ipv4, 0xbeef, 0x0102, "00000042");
    // Type 8 and code 0. The two checksum bytes that follow are left out of both comparisons and
    // covered by the sum below.
    EXPECT_EQ(v4.left(2).toHex(), QByteArray("0800"));
    EXPECT_EQ(v4.mid(4).toHex(), QByteArray("beef0102") + QByteArray("00000042").toHex());
    // Summing a message together with its correct checksum gives 0xffff, whose complement is 0.
    EXPECT_EQ(IcmpPacket::checksum(v4), 0) << "the request carries a valid checksum";

    const QByteArray v6 = IcmpPacket::echoRequest(IcmpPacket::Family::ipv6, 0xbeef, 0x0102, {});
    // Type 0x80 is 128, the ICMPv6 echo request. With no payload the message is just its eight
    // header bytes, the checksum among them zero.
    EXPECT_EQ(v6.toHex(), QByteArray("80000000beef0102")) << "the kernel fills in the ICMPv6 checksum";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
