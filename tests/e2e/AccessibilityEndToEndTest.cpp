// The real program driven as a screen-reader user drives it: on a desktop of the test's own (Xvfb, openbox, a private
// session bus and the AT-SPI accessibility bus), with two simulated lights announced through the private
// avahi-daemon (tests/support/netns/with-private-avahi.sh). Every flow finds its controls by role and name, uses them
// through their Action, Value and EditableText interfaces and the keyboard, and checks at the simulated light that
// the change arrived. Each case runs twice: with the main window (no tray), and with an X11 tray host, where the
// lights are in the popover that a click on the tray icon opens.

#include "foundation/json/JsonCoding.h"
#include "tests/e2e/DesktopProgram.h"
#include "tests/e2e/EndToEndTimes.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/desktop/TrayHost.h"
#include "tests/support/netns/LightNetwork.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

using Query = AccessibilityClient::Query;

enum class DesktopKind { MainWindow, Tray };

// Until a change made in the program has reached the simulated light.
constexpr auto a11yLightLimit = 10s;
// More than the items of any menu of a row.
constexpr int a11yMenuLength = 10;
// How far the keyboard focus may go round the window before it must have come back.
constexpr int a11yTabLimit = 120;

struct A11yLight {
    QString product;
    QString name;
    // The step buttons of its row, each with the value it changes and in which direction, in an order in which each
    // can move its value from the light's first values.
    struct Step {
        QString format;
        const char* field;
        int direction;
    };
    QList<Step> steps;
};

const QList<A11yLight> a11yLights = {
    {QStringLiteral("Vantor"),
     QStringLiteral("Desk Light"),
     {
         // Warmer white is more mired.
         {QStringLiteral("Warmer white of %1"), "temperature", +1},
         {QStringLiteral("Cooler white of %1"), "temperature", -1},
         {QStringLiteral("Brighter %1"), "brightness", +1},
         {QStringLiteral("Dimmer %1"), "brightness", -1},
     }},
    {QStringLiteral("Strano"),
     QStringLiteral("Shelf Strip"),
     {
         {QStringLiteral("Higher hue of %1"), "hue", +1},
         {QStringLiteral("Lower hue of %1"), "hue", -1},
         {QStringLiteral("Less saturation of %1"), "saturation", -1},
         {QStringLiteral("More saturation of %1"), "saturation", +1},
         {QStringLiteral("Brighter %1"), "brightness", +1},
         {QStringLiteral("Dimmer %1"), "brightness", -1},
     }},
};

Json a11yLightValues(const SimulatedLight& light)
{
    return light.state(LightDocument::Lights)["lights"][0];
}

QString a11yDisplayName(const SimulatedLight& light)
{
    return JsonCoding::toQString(light.state(LightDocument::AccessoryInfo).value("displayName", std::string()));
}

std::string a11yDescribe(const std::optional<AccessibleObject>& object)
{
    return object ? object->describe().toStdString() : std::string("nothing");
}

class AccessibilityEndToEndTest : public ::testing::TestWithParam<DesktopKind> {
protected:
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            return;
        }
        s_desktop = new DesktopSession;
        s_desktop->start();
    }

    static void TearDownTestSuite()
    {
        delete s_desktop;
        s_desktop = nullptr;
    }

    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            GTEST_SKIP()
                << "needs a private avahi-daemon: run as root through tests/support/netns/with-private-avahi.sh "
                   "(CTest: test_accessibility_end_to_end_private_daemon)";
        }
        if (s_desktop->isUnavailable()) {
            GTEST_SKIP() << "no desktop for the program: " << s_desktop->errorString().toStdString();
        }
        ASSERT_TRUE(s_desktop->isRunning()) << s_desktop->errorString().toStdString();
        if (GetParam() == DesktopKind::Tray) {
            m_tray = std::make_unique<TrayHost>(*s_desktop);
            ASSERT_TRUE(m_tray->start()) << m_tray->errorString().toStdString();
        }
        for (const A11yLight& light : a11yLights) {
            const int number = s_nextNumber++;
            ASSERT_TRUE(m_network.add({.number = number, .product = light.product}))
                << m_network.errorString().toStdString();
            Json info = m_network.light(number).state(LightDocument::AccessoryInfo);
            info["displayName"] = JsonCoding::toStdString(light.name);
            m_network.light(number).setState(LightDocument::AccessoryInfo, info);
            m_numbers.append(number);
        }
        ASSERT_TRUE(m_network.waitUntilAnnounced(EndToEndTimes::announceTimeout))
            << m_network.errorString().toStdString();

        m_program = std::make_unique<DesktopProgram>(*s_desktop, m_tray.get());
        ASSERT_TRUE(m_program->start()) << m_program->errorString().toStdString();
        ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
        // Both rows once the program found and initialised both lights.
        for (const A11yLight& light : a11yLights) {
            ASSERT_TRUE(waitUntil([&] { return power(light.name).has_value(); }, EndToEndTimes::programTimeout))
                << "no row for " << light.name.toStdString() << "; the program wrote:\n"
                << m_program->output().toStdString();
        }
    }

    void TearDown() override
    {
        if (m_program && !HasFatalFailure()) {
            EXPECT_TRUE(m_program->process().isRunning()) << "the program ended; it wrote:\n"
                                                          << m_program->output().toStdString();
        }
    }

    SimulatedLight& simulated(int index) const { return m_network.light(m_numbers.at(index)); }

    std::optional<AccessibleObject> power(const QString& name) const
    {
        return m_program->find({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(name)});
    }

    // The control of the light's row, in the window of the lights (the popover opened again when a question closed
    // it).
    std::optional<AccessibleObject> control(AccessibleRole role, const QString& name)
    {
        if (!m_program->openLights()) {
            return std::nullopt;
        }
        return m_program->waitFor({role, name});
    }

    ::testing::AssertionResult lightReaches(int index, const std::function<bool(const Json&)>& condition) const
    {
        const SimulatedLight& light = simulated(index);
        if (waitUntil([&] { return condition(a11yLightValues(light)); }, a11yLightLimit)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the light's values stayed " << a11yLightValues(light).dump();
    }

    enum class MenuOpening {
        // The focus in the row, then Shift+F10, as a keyboard user opens it.
        Keyboard,
        // The menu button's action, as a screen reader offers it.
        Action,
    };

    // Opens the light's row menu and goes into it with the Down key, as a person does to hear its items; the menu.
    std::optional<AccessibleObject> openRowMenu(const QString& name, MenuOpening opening)
    {
        if (opening == MenuOpening::Keyboard) {
            const std::optional<AccessibleObject> button =
                control(AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(name));
            if (!button || !button->grabFocus() ||
                !waitUntil([&] { return button->hasState(AccessibleState::Focused); }, a11yLightLimit)) {
                ADD_FAILURE() << "the focus did not go to " << a11yDescribe(button);
                return std::nullopt;
            }
            if (!m_program->input().pressKey(QStringLiteral("shift+F10"))) {
                ADD_FAILURE() << s_desktop->errorString().toStdString();
                return std::nullopt;
            }
        } else {
            const std::optional<AccessibleObject> button =
                control(AccessibleRole::PushButton, QStringLiteral("More actions for %1").arg(name));
            // The menu runs inside the action: its answer comes once the menu closed.
            if (!button || !button->startAction(QStringLiteral("ShowMenu"))) {
                ADD_FAILURE() << "no menu action on " << a11yDescribe(button);
                return std::nullopt;
            }
            if (!m_program->waitForMenu()) {
                ADD_FAILURE() << "the menu of " << name.toStdString() << " did not show";
                return std::nullopt;
            }
        }
        // The menu opens with no item chosen and tells the screen reader only that it shows: Down takes the focus to
        // its first item, and with it the screen reader into the menu. After the key that opened it, the key reaches
        // the menu; after an action, once the menu shows.
        const std::optional<AccessibleObject> item =
            m_program->input().pressKey(QStringLiteral("Down"))
                ? m_program->waitForFocus({AccessibleRole::MenuItem, std::nullopt})
                : std::nullopt;
        if (!item) {
            ADD_FAILURE() << "the menu of " << name.toStdString() << " did not open; the focus is on "
                          << a11yDescribe(m_program->accessibility().focused());
            return std::nullopt;
        }
        return AccessibilityClient::windowOf(*item);
    }

    static std::optional<AccessibleObject> menuItem(const std::optional<AccessibleObject>& menu, const QString& name)
    {
        return menu ? AccessibilityClient::findBelow(*menu, {AccessibleRole::MenuItem, name}) : std::nullopt;
    }

    // Chooses the item of the open menu as a keyboard user does: Down until the focus is on it, then Return. (An
    // item's accessible action would run it but leave the menu open, with its keys.)
    ::testing::AssertionResult chooseMenuItem(const QString& name)
    {
        for (int press = 0; press < a11yMenuLength; ++press) {
            const std::optional<AccessibleObject> focus = m_program->accessibility().focused();
            if (!focus || focus->role() != static_cast<unsigned>(AccessibleRole::MenuItem)) {
                return ::testing::AssertionFailure() << "the focus left the menu for " << a11yDescribe(focus);
            }
            if (focus->name() == name) {
                return m_program->input().pressKey(QStringLiteral("Return"))
                           ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure() << s_desktop->errorString().toStdString();
            }
            if (!m_program->input().pressKey(QStringLiteral("Down")) ||
                !waitUntil([&] { return !(m_program->accessibility().focused() == focus); }, a11yLightLimit)) {
                return ::testing::AssertionFailure() << "Down stayed on " << a11yDescribe(focus);
            }
        }
        return ::testing::AssertionFailure() << "the menu has no " << name.toStdString();
    }

    static DesktopSession* s_desktop;
    // Each case's lights have addresses of their own: the daemon never mixes one case's records with the next's.
    static int s_nextNumber;

    std::unique_ptr<TrayHost> m_tray;
    LightNetwork m_network;
    QList<int> m_numbers;
    std::unique_ptr<DesktopProgram> m_program;
};

DesktopSession* AccessibilityEndToEndTest::s_desktop = nullptr;
int AccessibilityEndToEndTest::s_nextNumber = 2;

TEST_P(AccessibilityEndToEndTest, PowerBrightnessAndStepsReachTheLights)
{
    const std::optional<AccessibleObject> window = m_program->openLights();
    ASSERT_TRUE(window);
    if (GetParam() == DesktopKind::MainWindow) {
        EXPECT_EQ(window->role(), static_cast<unsigned>(AccessibleRole::Frame)) << a11yDescribe(window);
    }
    for (qsizetype index = 0; index < a11yLights.size(); ++index) {
        const A11yLight& light = a11yLights.at(index);
        SCOPED_TRACE(light.name.toStdString());

        // The power check box names the light and switches it, through the action a screen reader offers.
        const std::optional<AccessibleObject> button = power(light.name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->description().value_or(QString()).toStdString(),
                  QStringLiteral("Switch %1 on").arg(light.name).toStdString());
        for (const int on : {1, 0, 1}) {
            ASSERT_TRUE(button->doAction(QStringLiteral("Toggle"))) << a11yDescribe(button);
            EXPECT_TRUE(lightReaches(index, [on](const Json& values) { return values.at("on") == on; }));
            EXPECT_EQ(button->hasState(AccessibleState::Checked), on == 1);
        }

        // The brightness slider's value is the brightness: 0.65 is 65 %.
        const std::optional<AccessibleObject> brightness =
            m_program->find({AccessibleRole::Slider, QStringLiteral("Brightness of %1").arg(light.name)});
        ASSERT_TRUE(brightness);
        ASSERT_TRUE(brightness->setValue(0.65));
        EXPECT_TRUE(lightReaches(index, [](const Json& values) { return values.at("brightness") == 65; }));
        EXPECT_NEAR(brightness->value().value_or(-1), 0.65, 0.005);

        // Each step button moves its value the way its name says.
        for (const A11yLight::Step& step : light.steps) {
            const QString name = step.format.arg(light.name);
            SCOPED_TRACE(name.toStdString());
            const int before = a11yLightValues(simulated(index)).at(step.field);
            const std::optional<AccessibleObject> stepButton = m_program->find({AccessibleRole::PushButton, name});
            ASSERT_TRUE(stepButton);
            ASSERT_TRUE(stepButton->doAction(QStringLiteral("Press")));
            EXPECT_TRUE(lightReaches(index, [&](const Json& values) {
                return (values.at(step.field).get<int>() - before) * step.direction > 0;
            }));
        }
    }
}

TEST_P(AccessibilityEndToEndTest, RowMenuOpensThroughItsAction)
{
    simulated(0).clearRequests();
    ASSERT_TRUE(openRowMenu(a11yLights.at(0).name, MenuOpening::Action));
    ASSERT_TRUE(chooseMenuItem(QStringLiteral("Identify")));
    EXPECT_TRUE(
        waitUntil([&] { return !simulated(0).requestsTo("POST", QStringLiteral("/velbrin/identify")).isEmpty(); },
                  a11yLightLimit));
}

TEST_P(AccessibilityEndToEndTest, RowMenuRenamesALight)
{
    const QString name = a11yLights.at(0).name;
    const QString newName = QStringLiteral("Reading Lamp");

    // Rename edits the name in its row; Return gives it to the light, and the row's controls take it.
    ASSERT_TRUE(openRowMenu(name, MenuOpening::Keyboard));
    ASSERT_TRUE(chooseMenuItem(QStringLiteral("Rename\u2026")));
    const std::optional<AccessibleObject> editor =
        m_program->waitForFocus({std::nullopt, QStringLiteral("Name of %1").arg(name)});
    ASSERT_TRUE(editor) << "the focus is on " << a11yDescribe(m_program->accessibility().focused());
    ASSERT_TRUE(editor->setText(newName));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return a11yDisplayName(simulated(0)) == newName; }, a11yLightLimit))
        << a11yDisplayName(simulated(0)).toStdString();
    EXPECT_TRUE(control(AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(newName)));
    EXPECT_EQ(a11yDisplayName(simulated(1)), a11yLights.at(1).name);
}

TEST_P(AccessibilityEndToEndTest, RowMenuHidesALightAfterAsking)
{
    const QString name = a11yLights.at(0).name;
    const std::optional<AccessibleObject> menu = openRowMenu(name, MenuOpening::Keyboard);
    ASSERT_TRUE(menu);
    if (!menuItem(menu, QStringLiteral("Hide\u2026"))) {
        // Until a hidden light can be brought back, the menu may leave Hide out.
        GTEST_SKIP() << "the row menu offers no Hide\u2026";
    }
    // Hide asks first: Cancel keeps the light, Hide takes it out of the list. Neither may end the program, whatever
    // window asked; the lights can be opened again after each.
    for (const QString& answer : {QStringLiteral("Cancel"), QStringLiteral("Hide")}) {
        SCOPED_TRACE(answer.toStdString());
        if (answer != QLatin1String("Cancel")) {
            ASSERT_TRUE(openRowMenu(name, MenuOpening::Keyboard));
        }
        ASSERT_TRUE(chooseMenuItem(QStringLiteral("Hide\u2026")));
        const std::optional<AccessibleObject> button = m_program->waitFor({AccessibleRole::PushButton, answer});
        ASSERT_TRUE(button) << "no question; the program is " << (m_program->process().isRunning() ? "" : "not ")
                            << "running and wrote:\n"
                            << m_program->output().toStdString();
        // The program answers the action only once the question is gone: it is not waited for.
        ASSERT_TRUE(button->startAction(QStringLiteral("Press")));
        ASSERT_TRUE(m_program->waitUntilGone({AccessibleRole::PushButton, answer}));
        ASSERT_TRUE(m_program->process().isRunning()) << m_program->output().toStdString();
        ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
        if (answer == QLatin1String("Cancel")) {
            EXPECT_TRUE(control(AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(name)));
        }
    }
    EXPECT_TRUE(m_program->waitUntilGone({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(name)}));
    EXPECT_TRUE(power(a11yLights.at(1).name));
}

TEST_P(AccessibilityEndToEndTest, TabReachesEveryControlOfBothRows)
{
    const std::optional<AccessibleObject> window = m_program->openLights();
    ASSERT_TRUE(window);
    // Every control of a row a keyboard user can reach names its light.
    QStringList controls;
    for (const AccessibleObject& object : AccessibilityClient::findAll(*window, {})) {
        const QString name = object.name().value_or(QString());
        const bool ofALight = std::any_of(a11yLights.cbegin(), a11yLights.cend(),
                                          [&name](const A11yLight& light) { return name.contains(light.name); });
        if (ofALight && object.hasState(AccessibleState::Focusable) && object.hasState(AccessibleState::Sensitive)) {
            controls.append(name);
        }
    }
    for (const A11yLight& light : a11yLights) {
        EXPECT_TRUE(controls.contains(QStringLiteral("Power of %1").arg(light.name)))
            << controls.join(u',').toStdString();
        EXPECT_TRUE(controls.contains(QStringLiteral("Brightness of %1").arg(light.name)))
            << controls.join(u',').toStdString();
    }

    const std::optional<AccessibleObject> first = power(a11yLights.at(0).name);
    ASSERT_TRUE(first && first->grabFocus());
    ASSERT_TRUE(m_program->waitForFocus({AccessibleRole::CheckBox, first->name()}));
    QStringList reached;
    std::optional<AccessibleObject> previous = first;
    for (int press = 0; press < a11yTabLimit; ++press) {
        ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Tab")));
        std::optional<AccessibleObject> now;
        ASSERT_TRUE(waitUntil(
            [&] {
                now = m_program->accessibility().focused();
                return now && !(*now == *previous);
            },
            a11yLightLimit))
            << "Tab left the focus on " << a11yDescribe(previous) << " after " << reached.join(u',').toStdString();
        if (*now == *first) {
            break;
        }
        reached.append(now->name().value_or(QString()));
        previous = now;
    }
    for (const QString& control : controls) {
        EXPECT_TRUE(reached.contains(control) || control == first->name()) << control.toStdString() << " not reached";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, AccessibilityEndToEndTest,
                         ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         [](const ::testing::TestParamInfo<DesktopKind>& info) {
                             return info.param == DesktopKind::Tray ? "Tray" : "MainWindow";
                         });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
