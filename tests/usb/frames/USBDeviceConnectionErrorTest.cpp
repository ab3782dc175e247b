/*
 * Checks that each kind of USB connection error keeps its number, English description and user
 * info, and that converting it to a TransportError carries all three over unchanged under one
 * fixed domain. Each table row builds an error through its factory function and runs through the
 * same assertions. A separate test covers ioReturnName, whose wording shows up inside the ioKit
 * descriptions.
 */
#include "usb/frames/USBDeviceConnectionError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {
namespace LUMIDOCK_UNITY_ID {

struct ErrorCase {
    const char* name;
    USBDeviceConnectionError error;
    int code;
    const char* description;
    // Holds the numeric detail under a key that depends on the error kind. The report format error
    // leaves it empty, as its detail appears in the description alone.
    QVariantMap userInfo;
};

class USBDeviceConnectionErrorCases : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(USBDeviceConnectionErrorCases, CodeDescriptionAndUserInfo)
{
    const ErrorCase& c = GetParam();
    EXPECT_EQ(static_cast<int>(c.error.code()), c.code);
    EXPECT_EQ(c.error.localizedDescription(), QString::fromUtf8(c.description));
    EXPECT_EQ(c.error.userInfo(), c.userInfo);

    const TransportError transport = c.error.transportError();
    EXPECT_EQ(transport.domain, QStringLiteral("com.trandel.ld.usb"));
    EXPECT_EQ(transport.code, c.code);
    EXPECT_EQ(transport.description, QString::fromUtf8(c.description));
    EXPECT_EQ(transport.userInfo, c.userInfo);
}

using Error = USBDeviceConnectionError;

// The codes 0 to 5 are written out as literals, so renumbering the enumeration fails here. The
// number -536870206 is 0xe00002c2 when its 32 bits are read as unsigned, which is the form the
// description shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBDeviceConnectionErrorCases,
    ::testing::Values(
        ErrorCase{"timeout", Error::timeout(), 0, "Timeout while waiting for last USB request.", {}},
        ErrorCase{"messageTooShort", Error::messageTooShort(), 1, "USB message too short.", {}},
        ErrorCase{"format", Error::format(42), 2, "USB error at byte index 42.", {{QStringLiteral("index"), 42}}},
        ErrorCase{"usb", Error::usb(0x1b), 3, "USB error 0x1b.", {{QStringLiteral("stat"), 0x1b}}},
        ErrorCase{
            "ioKit", Error::ioKit(EIO), 4, "USB IOKit error Input/output error.", {{QStringLiteral("error"), EIO}}},
        ErrorCase{"ioKitUnknownNumber",
                  Error::ioKit(-536870206),
                  4,
                  "USB IOKit error IOKit error 0xe00002c2.",
                  {{QStringLiteral("error"), -536870206}}},
        ErrorCase{"reportFormat",
                  Error::reportFormat(QStringLiteral("Unknown endpoint /x")),
                  5,
                  "USB report format error: Unknown endpoint /x.",
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero and 99999 (0x1869f) take the hexadecimal form, and -1 prints as 0xffffffff because the
// value is shown as unsigned 32 bits.
TEST(IoReturnName, SystemTextWhenThereIsOneElseHex)
{
    const struct {
        qint32 code;
        const char* name;
    } cases[] = {
        {ENODEV, "No such device"},     {EMSGSIZE, "Message too long"}, {0, "IOKit error 0x0"},
        {99999, "IOKit error 0x1869f"}, {-1, "IOKit error 0xffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ioReturnName(c.code), QString::fromUtf8(c.name));
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
