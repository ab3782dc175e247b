/*
 * Checks which Bluetooth advertisements are taken for a light that can be set up. Each case builds
 * an advertisement from its services, manufacturer data and connectable flag, asks for a model and
 * compares both the answer and the log. Some refusals come with one line naming the reason and
 * others are silent, so the absence of a line is checked as well.
 */
#include "bluetooth/records/SetupAdvertisement.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Model = BluetoothDeviceInfo::Model;

const QUuid setupService = BluetoothDeviceInfo::uuid(BluetoothDeviceInfo::ShortId::setupService);
// The only thing that matters about this service is that it differs from the setup service.
const QUuid otherService = QUuid(QStringLiteral("0000180F-0000-1000-8000-00805F9B34FB"));

struct FilterCase {
    const char* name;
    std::vector<QUuid> services;
    std::optional<QByteArray> manufacturerData;
    // An advertisement may leave this out, and a missing value is refused just like false.
    std::optional<bool> connectable;
    bool accepted;
    const char* log; // the one line logged, or nothing
};

class SetupAdvertisementFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SetupAdvertisementFilter, AcceptsOnlyConnectableLightsOfTheKnownMakers)
{
    const FilterCase& c = GetParam();
    LogCapture capture;
    const SetupAdvertisement advertisement{c.services, c.manufacturerData, c.connectable};
    // One model is looked for throughout, and the cases check only whether a model came back.
    const std::optional<Model> model = advertisement.model({Model::vantorVellRix}, QStringLiteral("light-1"));
    EXPECT_EQ(model.has_value(), c.accepted);
    const auto lines = capture.lines();
    if (c.log) {
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_TRUE(lines[0].message.endsWith(QLatin1String(c.log))) << lines[0].message.toStdString();
    } else {
        EXPECT_TRUE(lines.empty());
    }
}

// Three bytes, the first two of which decide the maker. The value 820a in their place is accepted
// as well, and the third byte may differ, as 01 and 7f show.
const QByteArray current = QByteArray::fromHex("d3d201");

// Manufacturer data passes with 3 bytes, or with 5 as the legacy form, which is accepted but
// logged; 0, 4 and 6 bytes are refused. The setup service has to be the first one listed: in
// second place it is refused without a log line, as are an empty service list and absent
// manufacturer data. Data that is present but empty is logged as a wrong length instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupAdvertisementFilter,
    ::testing::Values(
        FilterCase{"light", {setupService, otherService}, current, true, true, nullptr},
        FilterCase{"otherMaker", {setupService}, QByteArray::fromHex("820a7f"), true, true, nullptr},
        FilterCase{"legacy",
                   {setupService},
                   QByteArray::fromHex("d3d2000102"),
                   true,
                   true,
                   "peripheral: light-1 legacy manufacturer data received"},
        FilterCase{"setupServiceSecond", {otherService, setupService}, current, true, false, nullptr},
        FilterCase{"noServices", {}, current, true, false, nullptr},
        FilterCase{"noManufacturerData", {setupService}, std::nullopt, true, false, nullptr},
        FilterCase{"fourBytes",
                   {setupService},
                   QByteArray::fromHex("d3d20001"),
                   true,
                   false,
                   "peripheral: light-1 wrong manufacturer data length (need 3, got 4)"},
        FilterCase{"sixBytes",
                   {setupService},
                   QByteArray::fromHex("d3d200010203"),
                   true,
                   false,
                   "peripheral: light-1 wrong manufacturer data length (need 3, got 6)"},
        FilterCase{"emptyManufacturerData",
                   {setupService},
                   QByteArray(),
                   true,
                   false,
                   "peripheral: light-1 wrong manufacturer data length (need 3, got 0)"},
        FilterCase{"byteOrderSwapped",
                   {setupService},
                   QByteArray::fromHex("d2d300"),
                   true,
                   false,
                   "peripheral: light-1 device has mismatched manufacturer"},
        FilterCase{"notConnectable", {setupService}, current, false, false, "peripheral: light-1 not connectable"},
        FilterCase{
            "connectableUnknown", {setupService}, current, std::nullopt, false, "peripheral: light-1 not connectable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetupAdvertisement, NothingIsALightWhenNoModelIsLookedFor)
{
    // The same advertisement is accepted above, so the empty list of models is what refuses it
    // here.
    const SetupAdvertisement advertisement{{setupService}, current, true};
    EXPECT_FALSE(advertisement.model({}, QStringLiteral("light-1")).has_value());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
