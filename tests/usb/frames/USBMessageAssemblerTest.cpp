/*
 * Feeds parsed frames one by one into a USBMessageAssembler and checks the outcome of each step,
 * then the type and payload collected at the end. The table covers joining, refusal and
 * restarting. A separate test covers a message whose last frame never comes. Frames are built as
 * raw bytes and go through USBResult::parse, so the assembler gets the same objects as from a real
 * report.
 */
#include "usb/frames/USBMessageAssembler.h"
#include "tests/support/fakehid/UsbTestFrames.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Outcome = USBMessageAssembler::Outcome;

// Index and count are not checked by the parser, which lets the cases build impossible pairs such
// as 5 of 2. Should the bytes not parse, std::get throws and the test fails.
USBResult frame(quint8 index, quint8 count, USBResultType type = USBResultType::success, QByteArray payload = {})
{
    return std::get<USBResult>(USBResult::parse(usbTestFrame(index, count, static_cast<quint8>(type), payload, 8)));
}

struct Step {
    USBResult frame;
    Outcome outcome;
};

struct AssemblyCase {
    const char* name;
    std::vector<Step> steps;
    // What is collected after the last step.
    std::optional<USBResultType> type;
    QByteArray payload;
};

class USBMessageAssembly : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(USBMessageAssembly, CollectsUntilTheLastFrame)
{
    const AssemblyCase& c = GetParam();
    USBMessageAssembler assembler;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(assembler.add(c.steps[i].frame), c.steps[i].outcome);
    }
    // The type is asked for only when something was collected. The payload comparison below treats
    // null and empty arrays as equal.
    EXPECT_EQ(assembler.isEmpty(), !c.type.has_value());
    if (c.type) {
        EXPECT_EQ(assembler.type(), *c.type);
    }
    EXPECT_EQ(assembler.payload(), c.payload);
}

const USBResultType forbidden = USBResultType::forbidden;
const USBResultType success = USBResultType::success;

// A message completes when index + 1 equals the count, and its type is that of the first frame
// collected: forbidden followed by success stays forbidden. Index 255 with count 0 is the pair
// that would look complete if index + 1 wrapped around in 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBMessageAssembly,
    ::testing::Values(
        AssemblyCase{"singleFrameWithoutPayload", {{frame(0, 1), Outcome::complete}}, success, QByteArray("")},
        AssemblyCase{"threeFramesJoinedInArrivalOrder",
                     {{frame(0, 3, forbidden, "ab"), Outcome::collecting},
                      {frame(1, 3, success, "cd"), Outcome::collecting},
                      {frame(2, 3, success, "e"), Outcome::complete}},
                     forbidden,
                     "abcde"},
        AssemblyCase{"notReorderedNorCheckedForGaps",
                     {{frame(1, 4, success, "x"), Outcome::collecting}, {frame(3, 4, success, "y"), Outcome::complete}},
                     success,
                     "xy"},
        AssemblyCase{"countZeroRefused",
                     {{frame(0, 0, success, "a"), Outcome::refused}, {frame(255, 0, success, "b"), Outcome::refused}},
                     std::nullopt,
                     ""},
        AssemblyCase{"indexBeyondCountRefusedAndKeepsTheMessage",
                     {{frame(0, 2, forbidden, "a"), Outcome::collecting},
                      {frame(5, 2, success, "z"), Outcome::refused},
                      {frame(1, 2, success, "b"), Outcome::complete}},
                     forbidden,
                     "ab"},
        AssemblyCase{"indexZeroStartsAfresh",
                     {{frame(0, 3, forbidden, "old"), Outcome::collecting},
                      {frame(1, 3, forbidden, "old"), Outcome::collecting},
                      {frame(0, 2, success, "new"), Outcome::collecting}},
                     success,
                     "new"}),
    [](const auto& info) { return std::string(info.param.name); });

// Index 1 of 3 neither starts a message nor ends it, so repeating it collects forever unless a
// limit steps in.
TEST(USBMessageAssembler, ASequenceThatNeverEndsIsAbandonedAt255Frames)
{
    USBMessageAssembler assembler;
    const QByteArray piece(100, 'p');
    // Several rounds show that abandoning also resets the frame count: each round again takes 254
    // frames, 25400 bytes, before the 255th is answered with abandoned.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 1; i < USBMessageAssembler::maximumFrameCount; ++i) {
            ASSERT_EQ(assembler.add(frame(1, 3, success, piece)), Outcome::collecting);
        }
        EXPECT_EQ(assembler.payload().size(), 254 * piece.size());
        EXPECT_EQ(assembler.add(frame(1, 3, success, piece)), Outcome::abandoned);
        EXPECT_TRUE(assembler.isEmpty());
    }
    // The payload must be "end" alone, with nothing left over from the abandoned rounds.
    EXPECT_EQ(assembler.add(frame(2, 3, success, "end")), Outcome::complete);
    EXPECT_EQ(assembler.payload(), QByteArray("end"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
