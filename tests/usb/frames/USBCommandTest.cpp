/*
 * Pins down the byte layout of USB commands: start byte 02, frame index, frame count, type, a
 * two-byte little-endian payload length, the payload and end byte 03, then zeros up to the report
 * size. The cutting cases send a text through jsonCommands and compare the padded reports byte for
 * byte. The limit cases look at the number of frames instead, since their concern is when a text
 * is refused. Two plain tests cover the status command and the frame without padding.
 */
#include "usb/frames/USBCommand.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QByteArray zeros(qsizetype count)
{
    return QByteArray(count, '\0');
}

// Pass the same report size that was used for cutting, because report() pads to the size it is
// given. Comparing the whole vector also catches a missing or surplus frame.
std::vector<QByteArray> reportsOf(const std::vector<USBCommand>& commands, qint64 reportSize)
{
    std::vector<QByteArray> reports;
    for (const USBCommand& command : commands) {
        reports.push_back(command.report(reportSize));
    }
    return reports;
}

struct CuttingCase {
    // Becomes the suffix of the test name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores.
    const char* name;
    QByteArray text;
    qint64 reportSize;
    std::vector<QByteArray> reports;
};

class USBCommandCutting : public ::testing::TestWithParam<CuttingCase> {};

TEST_P(USBCommandCutting, CutsTheTextIntoPaddedJsonFrames)
{
    const CuttingCase& c = GetParam();
    const auto commands = USBCommand::jsonCommands(c.text, c.reportSize);
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(commands.has_value());
    EXPECT_EQ(reportsOf(*commands, c.reportSize), c.reports);
    for (const USBCommand& command : *commands) {
        EXPECT_EQ(command.type(), USBCommandType::json);
        EXPECT_EQ(command.count(), commands->size());
    }
}

const QByteArray getLights = QByteArrayLiteral("GET /velbrin/lights");

// Each frame spends 7 bytes on its envelope, leaving reportSize - 7 for text. Reports of 25 bytes
// cut the 19-byte text into 18 and 1; the second frame is 8 bytes long and gets 17 zeros. In the
// 70000-byte case the lengths 65534 (0xfffe) and 4466 (0x1172) appear as fe ff and 72 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBCommandCutting,
    ::testing::Values(
        CuttingCase{"getLightsInOneReport", getLights, 64, {hex("020001031300") + getLights + hex("03") + zeros(38)}},
        // n + 7 == report size still fits one frame, through the cutting path.
        CuttingCase{"exactFit", getLights, 26, {hex("020001031300") + getLights + hex("03")}},
        CuttingCase{"oneByteOver",
                    getLights,
                    25,
                    {hex("020002031200") + getLights.left(18) + hex("03"), hex("0201020301007303") + zeros(17)}},
        CuttingCase{
            "threePiecesOfFive",
            QByteArrayLiteral("abcdefghijklmno"),
            12,
            {hex("020003030500616263646503"), hex("020103030500666768696a03"), hex("0202030305006b6c6d6e6f03")}},
        // A device claiming reports beyond the length field's reach gets pieces of at most 65534 bytes.
        CuttingCase{"hugeReportSize",
                    QByteArray(70000, 'x'),
                    70000,
                    {hex("02000203feff") + QByteArray(65534, 'x') + hex("03") + zeros(70000 - 65541),
                     hex("020102037211") + QByteArray(4466, 'x') + hex("03") + zeros(70000 - 4473)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(USBCommand, StatusIsOneFrameWithoutPayload)
{
    const USBCommand status = USBCommand::status();
    EXPECT_EQ(status.frameData(), hex("02000104000003"));
    EXPECT_EQ(status.report(16), hex("02000104000003") + zeros(9));
    EXPECT_FALSE(status.data().has_value());
}

TEST(USBCommand, FrameDataIsTheReportWithoutPaddingAndNeverCut)
{
    const auto commands = USBCommand::jsonCommands(QByteArrayLiteral("PUT /velbrin/lights {}"), 64);
    ASSERT_TRUE(commands.has_value());
    const QByteArray frame = hex("020001031600") + QByteArrayLiteral("PUT /velbrin/lights {}") + hex("03");
    EXPECT_EQ(commands->front().frameData(), frame);
    // A report size below the frame length neither pads nor truncates: asking for 4 bytes still
    // yields all 29.
    EXPECT_EQ(commands->front().report(4), frame);
}

struct LimitCase {
    const char* name;
    qsizetype textLength;
    qint64 reportSize;
    // No value means that jsonCommands must refuse the input.
    std::optional<int> frameCount;
};

class USBCommandLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(USBCommandLimits, RefusesWhatCannotBeFramed)
{
    const LimitCase& c = GetParam();
    const auto commands = USBCommand::jsonCommands(QByteArray(c.textLength, 'a'), c.reportSize);
    ASSERT_EQ(commands.has_value(), c.frameCount.has_value());
    if (commands) {
        EXPECT_EQ(static_cast<int>(commands->size()), *c.frameCount);
        EXPECT_EQ(commands->back().index(), *c.frameCount - 1);
    }
}

// A 64-byte report carries 57 bytes of text, so 254 * 57 bytes fill exactly 254 frames and one
// byte more is refused. Eight-byte reports carry a single byte each, and seven-byte reports have
// no room for text. An empty text still makes one frame.
INSTANTIATE_TEST_SUITE_P(Cases, USBCommandLimits,
                         ::testing::Values(LimitCase{"254Frames", 254 * 57, 64, 254},
                                           LimitCase{"255FramesRefused", 254 * 57 + 1, 64, std::nullopt},
                                           LimitCase{"reportOfEightBytes", 254, 8, 254},
                                           LimitCase{"reportOfSevenBytes", 1, 7, std::nullopt},
                                           LimitCase{"reportSizeUnknown", 1, 0, std::nullopt},
                                           LimitCase{"emptyText", 0, 64, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
