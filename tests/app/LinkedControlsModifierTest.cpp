/*
 * Works the power button and the brightness slider of one light's row and checks whether a second
 * light follows. The fixture starts a device manager with an application delegate, brings up two
 * lights and shows a row for the first. Each run of the test gets one modifier key, and its four
 * cases combine the stored link setting with that key held or not. Both lights and the row live
 * through all four cases, so each case starts from the state the one before it left.
 */
#include "app/AppDelegate.h"
#include "devices/light/LightDevice.h"
#include "foundation/config/ProgramConfiguration.h"
#include "foundation/lightvalues/LightValues.h"
#include "platform/UserDefaults.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/sliders/BrightnessSlider.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The key and the modifier describe the same physical key: the first goes into the press and the
// release, the second into the events sent while it is down.
struct ModifierCase {
    const char* label;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
};

// A row of one of two white lights, whose controls follow each other as the application delegate says: by
// "LinkAccessoryControls", inverted while the option modifier is held.
class LinkedControlsModifierTest : public DeviceManagerFixture, public testing::WithParamInterface<ModifierCase> {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        m_rig.services().defaults.registerTable();
        m_delegate = std::make_unique<AppDelegate>(
            ApplicationServices{m_rig.services().clock, m_rig.services().notificationCenter,
                                m_rig.services().defaults.store(), m_configuration});
        // Set before the manager starts, so that the delegate is in place for all that follows,
        // the bringing up of the lights included.
        m_rig.manager().setDelegate(m_delegate.get());
        m_rig.manager().start();
        m_lights = m_rig.bringUpLights({"Vantor Vell", "Halvo"});
        m_row = std::make_unique<VantorTableCellView>(
            DeviceRowServices{testInterfaceServices(m_rig.services(), m_rig.manager(), m_alerts, m_helpLinks.links()),
                              nullptr, [](LightDevice&, DeviceSettingsTab, bool) {}});
        m_row->resize(360, m_row->height());
        m_row->setObjectValue(m_lights.at(0));
        ASSERT_TRUE(WidgetInput::showActive(*m_row));
    }

    void TearDown() override
    {
        // The reverse of the set-up: the row goes while its light still exists, and the manager
        // lets go of the delegate before the delegate is destroyed, so that it is not left with a
        // dangling pointer.
        m_row.reset();
        m_rig.manager().setDelegate(nullptr);
        m_delegate.reset();
        DeviceManagerFixture::TearDown();
    }

    // Runs the change with the case's key held (or none), as a person holds it before the click or the drag.
    void withKeyHeld(bool held, const std::function<void()>& change)
    {
        if (held) {
            QTest::keyPress(m_row.get(), GetParam().key, GetParam().modifier);
        }
        change();
        if (held) {
            QTest::keyRelease(m_row.get(), GetParam().key, Qt::NoModifier);
        }
    }

    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    const ProgramConfiguration m_configuration{};
    std::unique_ptr<AppDelegate> m_delegate;
    QList<LightDevice*> m_lights;
    std::unique_ptr<VantorTableCellView> m_row;
};

TEST_P(LinkedControlsModifierTest, InvertsTheLinkForAPowerClickAndASliderChange)
{
    const struct {
        bool linked;
        bool held;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    // QTest mouse events carry just the modifiers passed to them, so a held key has to be given
    // with the click and the drag as well as pressed.
    const Qt::KeyboardModifiers clickModifiers = GetParam().modifier;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "linked " << c.linked << ", held " << c.held);
        m_rig.services().defaults.store().setValue(QStringLiteral("LinkAccessoryControls"), c.linked);
        // An exclusive or: linked without the key and unlinked with the key both follow, the other
        // two cases do not.
        const bool follows = c.linked != c.held;
        LightDevice& edited = *m_lights.at(0);
        LightDevice& other = *m_lights.at(1);

        // The power state carries over from the case before, so an unlinked light is compared with
        // its state just before the click and not with a fixed value.
        const bool otherWasOn = other.powerOn();
        withKeyHeld(c.held, [&] {
            QTest::mouseClick(m_row->widgets().powerButton, Qt::LeftButton,
                              c.held ? clickModifiers : Qt::KeyboardModifiers());
        });
        EXPECT_EQ(other.powerOn(), follows ? edited.powerOn() : otherWasOn) << "power click";

        // A known start for the drag: a light that does not follow must still be at 50 afterwards.
        workingValues(other).setBrightness(50);
        BrightnessSlider& slider = *m_row->widgets().brightnessSlider;
        const int y = slider.height() / 2;
        // The drag heads for the far side of 50. An edited light at 30 is dragged from the middle
        // to the right end, one at 80 to the left end.
        const bool upward = edited.currentLightValues()->brightness() < 50;
        withKeyHeld(c.held, [&] {
            WidgetInput::drag(slider, {slider.width() / 2, y}, {upward ? slider.width() - 2 : 2, y}, 8,
                              c.held ? clickModifiers : Qt::KeyboardModifiers());
        });
        // At 50 a light that follows and one that does not could look the same, and the comparison
        // below would prove nothing.
        ASSERT_NE(edited.currentLightValues()->brightness(), 50);
        // A light that follows takes the brightness within its own range.
        const double followed = other.clampedBrightness(edited.currentLightValues()->brightness());
        EXPECT_EQ(other.currentLightValues()->brightness(), follows ? followed : 50) << "slider drag";
    }
}

INSTANTIATE_TEST_SUITE_P(Modifiers, LinkedControlsModifierTest,
                         testing::Values(ModifierCase{"Ctrl", Qt::Key_Control, Qt::ControlModifier},
                                         ModifierCase{"Alt", Qt::Key_Alt, Qt::AltModifier}),
                         [](const testing::TestParamInfo<ModifierCase>& info) {
                             // The label becomes the suffix of the test's name, which GoogleTest
                             // limits to letters, digits and underscores.
                             return std::string(info.param.label);
                         });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
