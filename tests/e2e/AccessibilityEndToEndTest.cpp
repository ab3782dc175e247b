// The lights' rows driven as a screen-reader user drives them, with two simulated lights. Every flow finds its
// controls by role and name, uses them through their Action, Value and EditableText interfaces and the keyboard, and
// checks at the simulated light that the change arrived.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

using Query = AccessibilityClient::Query;

// Until a change made in the program has reached the simulated light.
constexpr auto a11yLightLimit = 10s;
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

class AccessibilityEndToEndTest : public DesktopEndToEndTest {
protected:
    void setUpCase() override
    {
        for (const A11yLight& light : a11yLights) {
            ASSERT_NO_FATAL_FAILURE(addLight(light.product, light.name));
        }
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
        // Both rows once the program found and initialised both lights.
        for (const A11yLight& light : a11yLights) {
            ASSERT_TRUE(waitUntil([&] { return power(light.name).has_value(); }, EndToEndTimes::programTimeout))
                << "no row for " << light.name.toStdString() << "; the program wrote:\n"
                << m_program->output().toStdString();
        }
    }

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
        const std::optional<AccessibleObject> menu = m_program->enterMenu();
        if (!menu) {
            ADD_FAILURE() << "the menu of " << name.toStdString()
                          << " did not open: " << m_program->errorString().toStdString();
        }
        return menu;
    }

    static std::optional<AccessibleObject> menuItem(const std::optional<AccessibleObject>& menu, const QString& name)
    {
        return menu ? AccessibilityClient::findBelow(*menu, {AccessibleRole::MenuItem, name}) : std::nullopt;
    }

    // Chooses the item of the open menu; a failure with the reason when it cannot.
    ::testing::AssertionResult chooseMenuItem(const QString& name)
    {
        if (m_program->chooseMenuItem(name)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << m_program->errorString().toStdString();
    }
};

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

// With "Find and Control Lights" switched off in the menu, the lights' window says that the lights are not
// controlled and its rows offer nothing to change; a light's power switched then reaches the light neither then nor
// once the lights are controlled again, when the rows work as before.
TEST_P(AccessibilityEndToEndTest, WhileLightControlIsOffTheRowsSayItAndChangeNothing)
{
    const QString lightControlOff =
        QStringLiteral("Light control is off. Turn on \u201cFind and Control Lights\u201d in the menu to change your "
                       "lights.");
    const A11yLight& light = a11yLights.at(0);
    const int wasOn = a11yLightValues(simulated(0)).at("on");
    const auto switchLightControl = [this]() -> ::testing::AssertionResult {
        if (!m_program->openStatusMenu()) {
            return ::testing::AssertionFailure() << m_program->errorString().toStdString();
        }
        return chooseMenuItem(QStringLiteral("Find and Control Lights"));
    };

    ASSERT_TRUE(switchLightControl());
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    EXPECT_TRUE(m_program->waitFor({std::nullopt, lightControlOff}));
    std::optional<AccessibleObject> button = power(light.name);
    ASSERT_TRUE(button);
    EXPECT_TRUE(waitUntil([&] { return !button->hasState(AccessibleState::Sensitive); }, a11yLightLimit))
        << a11yDescribe(button);
    // What a screen reader offers on a control that is not available does nothing either.
    button->doAction(QStringLiteral("Toggle"));
    EXPECT_EQ(button->hasState(AccessibleState::Checked), wasOn == 1);
    simulated(0).clearRequests();

    ASSERT_TRUE(switchLightControl());
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    EXPECT_TRUE(m_program->waitUntilGone({std::nullopt, lightControlOff}));
    button = power(light.name);
    ASSERT_TRUE(button);
    EXPECT_TRUE(waitUntil([&] { return button->hasState(AccessibleState::Sensitive); }, a11yLightLimit))
        << a11yDescribe(button);
    EXPECT_FALSE(
        waitUntil([&] { return !simulated(0).requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty(); }, 3s))
        << "a change went out once the lights were controlled again";
    EXPECT_EQ(a11yLightValues(simulated(0)).at("on"), wasOn);

    ASSERT_TRUE(button->doAction(QStringLiteral("Toggle")));
    EXPECT_TRUE(lightReaches(0, [wasOn](const Json& values) { return values.at("on") != wasOn; }));
}

// A light that answers pings but takes no connection does not take a switch: after a few tries its row shows it as it
// was and says, in words a screen reader reads, that the light did not take the change, until the light answers
// again.
TEST_P(AccessibilityEndToEndTest, ARowSaysThatItsLightDidNotTakeTheChangeUntilItAnswers)
{
    const A11yLight& light = a11yLights.at(0);
    const AccessibilityClient::Query notTaken{std::nullopt,
                                              QStringLiteral("%1 did not take the change").arg(light.name)};
    const int wasOn = a11yLightValues(simulated(0)).at("on");
    std::optional<AccessibleObject> button = power(light.name);
    ASSERT_TRUE(button);
    EXPECT_FALSE(m_program->find(notTaken));
    ASSERT_TRUE(simulated(0).setRefusesConnections(true));

    ASSERT_TRUE(button->doAction(QStringLiteral("Toggle")));
    // Five tries, with pauses of one, two, four and eight seconds between them.
    EXPECT_TRUE(waitUntil([&] { return m_program->find(notTaken).has_value(); }, 40s))
        << "the row does not say that the light did not take the change";
    EXPECT_TRUE(waitUntil([&] { return button->hasState(AccessibleState::Checked) == (wasOn == 1); }, a11yLightLimit))
        << "the row shows the switch the light did not take";

    ASSERT_TRUE(simulated(0).setRefusesConnections(false));
    EXPECT_TRUE(m_program->waitUntilGone(notTaken)) << "the light answers again";
    ASSERT_TRUE(button->doAction(QStringLiteral("Toggle")));
    EXPECT_TRUE(lightReaches(0, [wasOn](const Json& values) { return values.at("on") != wasOn; }));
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
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
