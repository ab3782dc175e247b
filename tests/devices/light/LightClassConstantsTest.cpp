/*
 * Checks how the constants of a light follow from a ProductTraits record, the way the light is
 * attached and the firmware build it runs. A small subclass fixes attachment and build by hand, so
 * no connection is involved. Several tests share one static record through referenced(), while
 * others hand over a temporary with owned() or take genericTraits(). Capabilities given as rules
 * are probed around their build limits, and plain values are compared directly with the record.
 */
#include "devices/light/LightClassConstants.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The constants of a light attached one way or the other and running some build (or none reported yet).
class Constants final : public LightClassConstants {
public:
    Constants(std::shared_ptr<const ProductTraits> traits, bool usb, std::optional<int> build)
        : LightClassConstants(std::move(traits)), m_usb(usb), m_build(build)
    {
    }

    // An empty optional means that no build is known; rules with a build limit then do not hold.
    std::optional<int> runningFirmwareBuild() const override { return m_build; }

private:
    // Private is enough, since the base class reaches this through virtual dispatch when it
    // chooses between network and USB values.
    bool isAttachedByUSB() const override { return m_usb; }

    bool m_usb;
    std::optional<int> m_build;
};

// Fields left out here, such as the remote control rule and the ambient light flag, keep their
// defaults, which the tests expect to read as false. The network and USB numbers differ (4096
// against 1024, 10 against 0), so taking the wrong one shows.
const ProductTraits strip{
    .className = "StripDevice",
    .typeName = "Light Strip",
    .firmwareFileName = QStringLiteral("strip"),
    .firmwareUpdateChunkSize = 4096,
    .usbFirmwareUpdateChunkSize = 1024,
    .firmwareUploadRetryCount = 10,
    .usbFirmwareUploadRetryCount = 0,
    .hasBattery = true,
    .supportsFavourite2LEDSetting = true,
    .supportsScenes = CapabilityRule::always(),
    .supportsWebSockets = CapabilityRule::networkOnly(200),
    .supportsUSBReports = CapabilityRule::usbOnly(145),
};

TEST(LightClassConstantsTest, RulesFollowTheAttachmentAndTheRunningBuild)
{
    // Each limit is tried on both sides: 199 and 200 on the network, 144 and 145 over USB. Build
    // 300 over USB is past the 200 of the network rule and still gives no web sockets, because the
    // attachment does not match.
    const struct {
        bool usb;
        std::optional<int> build;
        bool webSockets;
        bool usbReports;
    } cases[] = {
        {false, std::nullopt, false, false},
        {false, 199, false, false},
        {false, 200, true, false},
        {true, std::nullopt, false, false},
        {true, 144, false, false},
        {true, 145, false, true},
        {true, 300, false, true},
    };
    for (const auto& c : cases) {
        // Passing strip by reference is fine because it has static storage and outlives the
        // constants.
        const Constants constants(LightClassConstants::referenced(strip), c.usb, c.build);
        SCOPED_TRACE(testing::Message() << "usb " << c.usb << " build " << c.build.value_or(-1));
        EXPECT_TRUE(constants.supportsScenes());
        EXPECT_EQ(constants.supportsWebSockets(), c.webSockets);
        EXPECT_EQ(constants.supportsUSBReports(), c.usbReports);
        EXPECT_FALSE(constants.supportsRemoteControl());
    }
}

TEST(LightClassConstantsTest, FirmwarePiecesAndResendsFollowTheAttachment)
{
    // Both run build 300, so a difference in the results can come only from the attachment.
    const Constants network(LightClassConstants::referenced(strip), false, 300);
    const Constants usb(LightClassConstants::referenced(strip), true, 300);
    EXPECT_EQ(network.firmwareUpdateChunkSize(), 4096);
    EXPECT_EQ(network.firmwareUploadRetryCount(), 10);
    EXPECT_EQ(usb.firmwareUpdateChunkSize(), 1024);
    EXPECT_EQ(usb.firmwareUploadRetryCount(), 0);
}

TEST(LightClassConstantsTest, PlainConstantsAreTheTraitsValues)
{
    const Constants constants(LightClassConstants::referenced(strip), false, std::nullopt);
    // Compares addresses: the record handed out must be strip itself and not a copy of it.
    EXPECT_EQ(&constants.productTraits(), &strip);
    EXPECT_EQ(constants.productClassName(), QStringLiteral("StripDevice"));
    EXPECT_EQ(constants.typeName(), QStringLiteral("Light Strip"));
    EXPECT_EQ(constants.firmwareFileName(), QStringLiteral("strip"));
    EXPECT_TRUE(constants.hasBattery());
    EXPECT_FALSE(constants.isAmbientLight());
    EXPECT_FALSE(constants.certificatesDirectoryName());
}

TEST(LightClassConstantsTest, EitherFavouriteLEDMakesAFavouriteLEDSetting)
{
    // Wifi alone sets just the last column, while either favourite LED sets both results.
    const struct {
        bool first;
        bool second;
        bool wifi;
        bool favourite;
        bool wifiOrFavourite;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, true, true}, {false, true, false, true, true},
        {false, false, true, false, true},   {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        // The record is a temporary that ends with this statement, so the constants have to share
        // ownership of it.
        const Constants constants(LightClassConstants::owned(ProductTraits{
                                      .supportsFavourite1LEDSetting = c.first,
                                      .supportsFavourite2LEDSetting = c.second,
                                      .supportsWifiLEDSetting = c.wifi ? CapabilityRule::always() : CapabilityRule{},
                                  }),
                                  false, std::nullopt);
        SCOPED_TRACE(testing::Message() << c.first << c.second << c.wifi);
        EXPECT_EQ(constants.supportsFavouriteLEDSetting(), c.favourite);
        EXPECT_EQ(constants.supportsWifiOrFavouriteLEDSetting(), c.wifiOrFavourite);
    }
}

TEST(LightClassConstantsTest, OwnTraitsLiveWithTheLightAndGenericTraitsAreNoProduct)
{
    std::shared_ptr<const ProductTraits> own = LightClassConstants::owned(ProductTraits{.className = "Own"});
    const std::weak_ptr<const ProductTraits> watched = own;
    {
        // The move leaves the constants as the sole owner. A copy would keep the record alive past
        // the block, and the expired() check after it would fail.
        const Constants constants(std::move(own), false, std::nullopt);
        EXPECT_EQ(constants.productClassName(), QStringLiteral("Own"));
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());

    const Constants generic(LightClassConstants::genericTraits(), false, std::nullopt);
    EXPECT_EQ(generic.productClassName(), QStringLiteral("LightDevice"));
    // A null QString compares equal to an empty one, so this accepts either.
    EXPECT_EQ(generic.typeName(), QString());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
