// The program after the desktop's colour scheme, as the settings portal states it: light on a light desktop from its
// first window on, dark where the desktop has no portal, and the open window turning when the desktop changes its
// scheme. The portal is a fake one on the desktop's session bus; what the program draws is read from the screen.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/dbus/FakeSettingsPortal.h"
#include "tests/support/desktop/ScreenImage.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Until a change of scheme shows.
constexpr auto schemeLimit = 10s;
// The background's lightness on each side of the middle: the light palette's window is about 236, the dark one's 44.
constexpr int lightAtLeast = 180;
constexpr int darkAtMost = 80;

const QString appearanceLightName = QStringLiteral("Desk Light");
const QString secondLightName = QStringLiteral("Shelf Strip");
// The least a symbol needs against its background to be made out.
constexpr double leastSymbolContrast = 3.0;

class AppearanceEndToEndTest : public DesktopEndToEndTest {
protected:
    void startPortal(const std::optional<QVariant>& scheme)
    {
        m_portal = std::make_unique<FakeSettingsPortal>(s_desktop->connectSessionBus(QStringLiteral("portal")));
        ASSERT_TRUE(m_portal->registered());
        m_portal->setColorScheme(scheme);
    }

    // Starts the program, with a light, on a desktop whose portal states the scheme, and opens the lights' window.
    void openLightsUnder(const QVariant& scheme)
    {
        ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), appearanceLightName));
        ASSERT_NO_FATAL_FAILURE(startPortal(scheme));
        ASSERT_NO_FATAL_FAILURE(startProgram());
        m_window = m_program->openLights();
        ASSERT_TRUE(m_window) << m_program->errorString().toStdString();
    }

    void TearDown() override
    {
        DesktopEndToEndTest::TearDown();
        m_window.reset();
        m_program.reset();
        m_portal.reset();
    }

    // The lightness of what most of the window shows: its background.
    std::optional<int> lightnessOf(const AccessibleObject& window) const
    {
        const std::optional<QRect> extents = window.screenExtents();
        if (!extents) {
            return std::nullopt;
        }
        const std::optional<QImage> image = ScreenImage::grab(s_desktop->display(), *extents);
        return image ? std::optional<int>(ScreenImage::medianLightness(*image)) : std::nullopt;
    }

    // Waits until the window shows light (or dark); the last lightness seen for a failure message.
    ::testing::AssertionResult shows(const AccessibleObject& window, bool light) const
    {
        std::optional<int> seen;
        const bool shown = waitUntil(
            [&] {
                seen = lightnessOf(window);
                return seen && (light ? *seen >= lightAtLeast : *seen <= darkAtMost);
            },
            schemeLimit);
        if (shown) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the window stayed at lightness " << (seen ? std::to_string(*seen) : std::string("unknown"))
               << ", not " << (light ? "light" : "dark");
    }

    // Waits until the control's symbol stands out from its background on the screen; the last contrast seen for a
    // failure message.
    ::testing::AssertionResult symbolStandsOut(const AccessibilityClient::Query& control) const
    {
        const std::optional<AccessibleObject> found = m_program->find(control);
        if (!found) {
            return ::testing::AssertionFailure() << "no " << control.name.value_or(QString()).toStdString();
        }
        double seen = 0;
        const bool shown = waitUntil(
            [&] {
                const std::optional<QRect> extents = found->screenExtents();
                const std::optional<QImage> image =
                    extents ? ScreenImage::grab(s_desktop->display(), *extents) : std::nullopt;
                seen = image ? ScreenImage::symbolContrast(*image) : 0;
                return seen >= leastSymbolContrast;
            },
            schemeLimit);
        if (shown) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the symbol of " << control.name.value_or(QString()).toStdString()
                                             << " stood at " << seen << ":1 against its background";
    }

    // Every power symbol of the window, the rows' and the top bar's (the lights are off: each in the text colour).
    void expectPowerSymbolsStandOut() const
    {
        for (const QString& light : {appearanceLightName, secondLightName}) {
            EXPECT_TRUE(symbolStandsOut({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(light)}));
        }
        EXPECT_TRUE(symbolStandsOut({AccessibleRole::PushButton, QStringLiteral("Switch all accessories on")}));
    }

    std::unique_ptr<FakeSettingsPortal> m_portal;
    std::optional<AccessibleObject> m_window;
};

TEST_P(AppearanceEndToEndTest, LightOnALightDesktop)
{
    ASSERT_NO_FATAL_FAILURE(openLightsUnder(QVariant(2U)));
    EXPECT_TRUE(shows(*m_window, true));
}

// The desktop's user picks another scheme while the lights' window is open: the window follows, and back, its
// power symbols with it (they kept the old scheme's colour and vanished on the new background).
TEST_P(AppearanceEndToEndTest, FollowsAChangeOfSchemeWhileRunning)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano"), secondLightName));
    ASSERT_NO_FATAL_FAILURE(openLightsUnder(QVariant(2U)));
    ASSERT_TRUE(shows(*m_window, true));
    ASSERT_TRUE(m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(secondLightName)}));
    ASSERT_TRUE(m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Switch all accessories on")}));
    expectPowerSymbolsStandOut();

    m_portal->announceColorScheme(QVariant(1U));
    EXPECT_TRUE(shows(*m_window, false)) << m_program->process().logText().toStdString();
    expectPowerSymbolsStandOut();

    m_portal->announceColorScheme(QVariant(2U));
    EXPECT_TRUE(shows(*m_window, true)) << m_program->process().logText().toStdString();
    expectPowerSymbolsStandOut();
}

TEST_P(AppearanceEndToEndTest, DarkWithoutAPortal)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), appearanceLightName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<AccessibleObject> window = m_program->openLights();
    ASSERT_TRUE(window) << m_program->errorString().toStdString();
    EXPECT_TRUE(shows(*window, false));
}

INSTANTIATE_TEST_SUITE_P(Desktops, AppearanceEndToEndTest,
                         ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
