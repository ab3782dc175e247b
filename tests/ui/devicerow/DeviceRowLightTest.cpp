/*
 * Drives a device row's brightness slider and menu as a user would, then checks both the light
 * object and the HTTP requests that arrive at a simulated light. Each test sets up the simulated
 * light, brings a real light object up against it, binds a row to that object and clears the
 * recorded requests, so that what is found afterwards comes from the gesture. Waiting is done by
 * pumping the rig until the expected request appears.
 */
#include "devices/products/ProductTable.h"
#include "foundation/json/JsonCoding.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/devicerow/DeviceRowMenu.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/kit/InterfaceNotifications.h"
#include "ui/sliders/BrightnessSlider.h"

#include <QAction>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A row over a real light (a strip unless the test names another product) that talks to a simulated light on
// loopback; the light is made alone, the rig's device manager is only the one the row's interface services hold.
class DeviceRowLightTest : public DeviceManagerFixture {
protected:
    // Returns a light that has finished initializing. The simulated light's state has to be set
    // before this call if the light is to start with it, as the supply limit does in the first
    // test.
    std::unique_ptr<LightDevice> bringUpLight(SimulatedLight& simulated, DeviceType type = DeviceType::Code57)
    {
        auto light =
            ProductTable::row(type).make(m_rig.management(), LightRig::serviceFor(simulated, QStringLiteral("Strip")));
        light->setReachable(true);
        // EXPECT, because an ASSERT cannot be used in a function that returns a value: on a
        // timeout the failure is recorded and the light is returned still initializing.
        EXPECT_TRUE(m_rig.advanceUntil([&light] { return !light->initializing(); }));
        return light;
    }

    std::unique_ptr<VantorTableCellView> makeRow()
    {
        // The settings callback does nothing, so a request to open the settings window is dropped
        // here.
        return std::make_unique<VantorTableCellView>(
            DeviceRowServices{testInterfaceServices(m_rig.services(), m_rig.manager(), m_alerts, m_helpLinks.links()),
                              nullptr, [](LightDevice&, DeviceSettingsTab, bool) {}});
    }

    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
};

TEST_F(DeviceRowLightTest, ABrightnessDraggedPastTheSupplysLimitReachesTheLightAtItsLimit)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Tavo"), QStringLiteral("SIM210-1"));
    Json info = simulated.state(LightDocument::AccessoryInfo);
    info["power-info"] = {{"operationMode", 3}, {"maximumBrightness", 60}, {"maximumLumen", 600}};
    simulated.setState(LightDocument::AccessoryInfo, info);
    const auto light = bringUpLight(simulated, DeviceType::Code210);
    ASSERT_NE(light->currentAccessoryInfo(), nullptr);
    ASSERT_NE(light->currentAccessoryInfo()->powerInfo(), nullptr);

    // Declared after the light, so the row is destroyed first, while the object it shows still
    // exists.
    const auto row = makeRow();
    row->resize(360, row->height());
    row->setObjectValue(light.get());
    ASSERT_TRUE(WidgetInput::showActive(*row));
    int announced = 0;
    m_rig.services().notificationCenter.addObserver(
        InterfaceNotifications::brightnessDidChange, light.get(), row.get(),
        [&announced](const NotificationCenter::Notification&) { ++announced; });
    // The slider's size is read only once the row is shown and laid out; the drag's coordinates
    // depend on it.
    BrightnessSlider* slider = row->widgets().brightnessSlider;
    const int y = slider->height() / 2;
    simulated.clearRequests();
    // Ends 30 pixels beyond the right edge, where an unlimited slider would stand at 1.0. The
    // supply's maximum of 60 percent holds it at 0.6, and the request carries the same limit as
    // 60.
    WidgetInput::drag(*slider, {2, y}, {slider->width() + 30, y});
    EXPECT_NEAR(slider->doubleValue(), 0.6, 1e-9);
    // The observer is bound to this light, and the whole drag must post a single notification.
    EXPECT_EQ(announced, 1);

    ASSERT_TRUE(m_rig.tickUntil(
        *light, [&simulated] { return !simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty(); }));
    const std::optional<Json> body =
        JsonCoding::parse(simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).first().body);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ((*body)["lights"][0]["brightness"], 60);
}

// The slider's bottom is 0, whatever the light's minimum (which holds as the light is switched on): a white light and a
// strip, whose minimums differ.
TEST_F(DeviceRowLightTest, ABrightnessDraggedToTheBottomReachesTheLightAtZero)
{
    // Each product gets its own simulated light, light object and row in the loop below.
    const struct {
        const char* product;
        const char* serialNumber;
        DeviceType type;
    } lights[] = {{"Vantor Tavo", "SIM210-2", DeviceType::Code210}, {"Strano", "SIM57-3", DeviceType::Code57}};
    // The program's registered minimums.
    m_rig.setDefault(QStringLiteral("enforcedBrightnessMinimum"), 3.0);
    m_rig.setDefault(QStringLiteral("enforcedBrightnessMinimumStrano"), 5.0);
    for (const auto& entry : lights) {
        SCOPED_TRACE(entry.product);
        SimulatedLight& simulated =
            m_rig.simulate(QString::fromLatin1(entry.product), QString::fromLatin1(entry.serialNumber));
        const auto light = bringUpLight(simulated, entry.type);
        ASSERT_GT(light->minimumBrightness(), 0.0) << "a light with a minimum shows what the bottom gives";
        const auto row = makeRow();
        row->resize(360, row->height());
        row->setObjectValue(light.get());
        ASSERT_TRUE(WidgetInput::showActive(*row));
        BrightnessSlider* slider = row->widgets().brightnessSlider;
        const int y = slider->height() / 2;
        simulated.clearRequests();
        // Starts at the middle of the track and ends 30 pixels beyond the left edge, so the value
        // has a real distance to fall before it stops at 0.
        WidgetInput::drag(*slider, {slider->width() / 2, y}, {-30, y});
        EXPECT_EQ(slider->doubleValue(), 0.0);
        // The minimum is above 0, as asserted before, so a value raised to it anywhere between
        // slider and light would show here or in the request's body.
        EXPECT_EQ(light->currentLightValues()->brightness(), 0.0);

        ASSERT_TRUE(m_rig.tickUntil(*light, [&simulated] {
            return !simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty();
        }));
        const std::optional<Json> body =
            JsonCoding::parse(simulated.requestsTo("PUT", QStringLiteral("/velbrin/lights")).last().body);
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ((*body)["lights"][0]["brightness"], 0);
    }
}

// The action is triggered directly, so neither the row nor its menu has to be shown; one POST to
// the identify path is enough to pass.
TEST_F(DeviceRowLightTest, IdentifyFromTheMenuReachesTheLight)
{
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Strano"), QStringLiteral("SIM57-2"));
    const auto strip = bringUpLight(simulated);
    const auto row = makeRow();
    row->setObjectValue(strip.get());
    simulated.clearRequests();
    row->rowMenu().identifyAction()->trigger();
    EXPECT_TRUE(m_rig.advanceUntil(
        [&simulated] { return !simulated.requestsTo("POST", QStringLiteral("/velbrin/identify")).isEmpty(); }));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
