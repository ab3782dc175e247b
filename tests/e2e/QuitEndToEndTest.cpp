// The program's end driven as a keyboard or screen-reader user drives it: Ctrl+Q quits from each of its windows (from
// Add Accessory without bringing the lights back on the way out), the tray's menu quits while a light's settings
// window is open, a quit that a window refuses (its question about an unactivated scene answered Cancel) leaves the
// program running with its keys, and a later Ctrl+Q or SIGTERM ends it; and Escape in the settings window's name field
// takes back what was typed there.

#include "foundation/json/JsonCoding.h"
#include "tests/e2e/SceneEditorEndToEndTest.h"
#include "tests/support/accessibility/AccessibleRole.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Until the program has ended after a quit.
constexpr auto quitEndLimit = 20s;
// How long a program that was not to end is watched for ending, and a name that was not to go out for going out.
constexpr auto quitStaySpell = 2s;

const QString quitLightName = QStringLiteral("Desk Light");
const QString quitStripName = QStringLiteral("Window Strip");
const QString quitMainWindowTitle = QStringLiteral("Lumidock");
const QString skipQuestion = QStringLiteral("Skip Activating Scene?");

// The windows that show on the test desktop from now on, as its X server tells a listener of the test's own (xev): a
// window the window manager frames is mapped as its frame, a pop-up as itself, each a child of the root window. A
// property the test sets on the root window tells when the listener hears.
class MappedWindows final {
public:
    static std::optional<MappedWindows> listen(DesktopSession& desktop)
    {
        QProcess* listener = desktop.startProgram(
            listenerName, QStringLiteral("stdbuf"),
            {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-root"), QStringLiteral("-event"),
             QStringLiteral("substructure"), QStringLiteral("-event"), QStringLiteral("property")});
        if (listener == nullptr) {
            return std::nullopt;
        }
        const bool hears = waitUntil(
            [&desktop] {
                desktop.runTool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("-f"), marker, QStringLiteral("8s"),
                                 QStringLiteral("-set"), marker, QStringLiteral("listening")});
                return desktop.programOutput(listenerName).contains(QStringLiteral("PropertyNotify"));
            },
            quitEndLimit);
        if (!hears) {
            desktop.stopProgram(listener);
            return std::nullopt;
        }
        return MappedWindows(desktop, listener);
    }

    MappedWindows(const MappedWindows&) = delete;
    MappedWindows& operator=(const MappedWindows&) = delete;
    MappedWindows(MappedWindows&& other) noexcept
        : m_desktop(other.m_desktop), m_listener(std::exchange(other.m_listener, nullptr))
    {
    }
    MappedWindows& operator=(MappedWindows&&) = delete;
    ~MappedWindows()
    {
        if (m_listener != nullptr) {
            m_desktop.stopProgram(m_listener);
        }
    }

    // What the listener heard so far.
    QString events() const { return m_desktop.programOutput(listenerName); }
    qsizetype count() const { return events().count(QStringLiteral("MapNotify event")); }

private:
    MappedWindows(DesktopSession& desktop, QProcess* listener) : m_desktop(desktop), m_listener(listener) {}

    static inline const QString listenerName = QStringLiteral("xev");
    static inline const QString marker = QStringLiteral("LUMIDOCK_TEST_LISTENS");

    DesktopSession& m_desktop;
    QProcess* m_listener;
};

class QuitEndToEndTest : public SceneEditorEndToEndTest {
protected:
    // Presses Ctrl+Q and waits for the program's end, with status 0.
    void expectCtrlQEndsTheProgram()
    {
        ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("ctrl+q")));
        expectEnd();
    }

    void expectEnd()
    {
        ASSERT_NO_FATAL_FAILURE(expectEnded());
        m_program.reset();
    }

    // Waits for the program's end, with status 0; the program's object stays.
    void expectEnded()
    {
        ASSERT_TRUE(waitUntil([&] { return !m_program->process().isRunning(); }, quitEndLimit))
            << "the program still runs; it wrote:\n"
            << m_program->output().toStdString();
        EXPECT_EQ(m_program->process().exitCode(), 0) << "the program wrote:\n" << m_program->output().toStdString();
    }

    // Waits until the keyboard focus is in a window of the title; that window.
    std::optional<AccessibleObject> focusedWindow(const QString& title) const
    {
        std::optional<AccessibleObject> window;
        waitUntil(
            [&] {
                const std::optional<AccessibleObject> focus = m_program->accessibility().focused();
                window = focus ? AccessibilityClient::windowOf(*focus) : std::nullopt;
                return window && window->name() == title;
            },
            quitEndLimit);
        return window && window->name() == title ? window : std::nullopt;
    }

    // The strip plays Flow, activated, and its speed is changed in the open scenes tab without Activate: closing the
    // window asks whether to skip activating it.
    void editThePlayingSceneWithoutActivating()
    {
        ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), quitStripName));
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(chooseScene(quitStripName, flowScene));
        ASSERT_NO_FATAL_FAILURE(activate());
        ASSERT_TRUE(waitUntil([&] { return flowSpeedMs(simulated(0)) > 0; }, sceneEditorLimit))
            << "the strip plays no scene";
        const int playedMs = flowSpeedMs(simulated(0));
        const std::optional<AccessibleObject> speed = waitForEditor({AccessibleRole::Slider, QStringLiteral("Speed")});
        ASSERT_TRUE(speed) << "the scene's editors did not show";
        ASSERT_TRUE(speed->setValue(playedMs == 8000 ? 12000 : 8000));
        // The keyboard in the window, as a person who quits from it has it.
        const std::optional<AccessibleObject> control =
            waitForEditor({AccessibleRole::PushButton, QStringLiteral("Scene Actions")});
        ASSERT_TRUE(control && control->grabFocus());
        ASSERT_TRUE(m_program->waitForFocus({AccessibleRole::PushButton, QStringLiteral("Scene Actions")}));
    }

    // Ctrl+Q in the settings window asks the question; Escape answers it Cancel: the quit does not happen.
    void refuseAQuit()
    {
        ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("ctrl+q")));
        ASSERT_TRUE(m_program->waitFor({std::nullopt, skipQuestion})) << "the quit asked nothing; the program wrote:\n"
                                                                      << m_program->output().toStdString();
        ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
        ASSERT_TRUE(m_program->waitUntilGone({std::nullopt, skipQuestion}))
            << "Escape did not answer the question: the keys go nowhere";
        waitUntil([] { return false; }, quitStaySpell);
        ASSERT_TRUE(m_program->process().isRunning()) << "a refused quit ended the program";
        ASSERT_TRUE(m_program->find({AccessibleRole::PushButton, QStringLiteral("Scene Actions")}))
            << "the settings window closed";
    }
};

// Refused, the quit gives the keys back: Tab moves the focus, and the next Ctrl+Q asks again; "Don't Activate" ends
// the program.
TEST_P(QuitEndToEndTest, ARefusedQuitLeavesTheKeysWorkingAndCanBeAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(editThePlayingSceneWithoutActivating());
    ASSERT_NO_FATAL_FAILURE(refuseAQuit());

    const std::optional<AccessibleObject> before = m_program->accessibility().focused();
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Tab")));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<AccessibleObject> now = m_program->accessibility().focused();
            return now && !(before && *now == *before);
        },
        quitEndLimit))
        << "Tab did not move the focus after the refused quit";

    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("ctrl+q")));
    const std::optional<AccessibleObject> skip =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Don't Activate")});
    ASSERT_TRUE(skip) << "the second quit asked nothing; the program wrote:\n" << m_program->output().toStdString();
    ASSERT_TRUE(skip->startAction(QStringLiteral("Press")));
    expectEnd();
}

// A termination signal after a refused quit ends the program, whatever its windows hold.
TEST_P(QuitEndToEndTest, ARefusedQuitLeavesSigtermToEndTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(editThePlayingSceneWithoutActivating());
    ASSERT_NO_FATAL_FAILURE(refuseAQuit());
    EXPECT_EQ(m_program->process().terminate(quitEndLimit), 0) << "the program wrote:\n"
                                                               << m_program->output().toStdString();
    m_program.reset();
}

// Ctrl+Q from each secondary window, as from the lights' window.
TEST_P(QuitEndToEndTest, CtrlQQuitsFromEachWindow)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), quitLightName));
    const struct {
        const char* name;
        std::function<std::optional<AccessibleObject>()> open;
    } windows[] = {
        {"Preferences",
         [this] { return m_program->openPreferences() ? focusedWindow(QStringLiteral("Preferences")) : std::nullopt; }},
        {"Add Accessory",
         [this] {
             return m_program->openFromStatusMenu(QStringLiteral("Add Accessory\u2026"),
                                                  QStringLiteral("Add Accessory"))
                        ? focusedWindow(QStringLiteral("Add Accessory"))
                        : std::nullopt;
         }},
        {"settings", [this] { return m_program->openSettings(quitLightName); }},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.name);
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_TRUE(window.open()) << m_program->errorString().toStdString() << "; the focus is on "
                                   << (m_program->accessibility().focused()
                                           ? m_program->accessibility().focused()->describe().toStdString()
                                           : std::string("nothing"));
        ASSERT_NO_FATAL_FAILURE(expectCtrlQEndsTheProgram());
    }
}

// The program's own quit with Add Accessory open: the set-up window closes for the quit, and its end, which otherwise
// brings the lights back, opens nothing on the way out. With a tray that would be the popover, which stays until the
// program ends; without one the main window, shown again and closed by the same round of the quit before the window
// manager maps it.
TEST_P(QuitEndToEndTest, QuittingWithAddAccessoryOpenOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(m_program->openFromStatusMenu(QStringLiteral("Add Accessory\u2026"), QStringLiteral("Add Accessory")))
        << m_program->errorString().toStdString();
    ASSERT_TRUE(focusedWindow(QStringLiteral("Add Accessory"))) << "the set-up window has not the keyboard";
    const std::optional<MappedWindows> mapped = MappedWindows::listen(*s_desktop);
    ASSERT_TRUE(mapped) << s_desktop->errorString().toStdString();

    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("ctrl+q")));
    ASSERT_NO_FATAL_FAILURE(expectEnded());
    EXPECT_EQ(mapped->count(), 0) << "a window showed during the quit:\n" << mapped->events().toStdString();
    m_program.reset();
}

// While a light's settings window holds the program, the tray icon still opens its menu, whose Quit ends it; also
// in a tray that restarted while the program ran (a panel that crashed and came back), which embeds the icon anew
// (the main window the tray's going opened closed first).
TEST_P(QuitEndToEndTest, TheTraysQuitEndsTheProgramWhileASettingsWindowIsOpen)
{
    if (GetParam() != DesktopKind::Tray) {
        GTEST_SKIP() << "the tray's menu needs a tray";
    }
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), quitLightName));
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "in a tray that restarted" : "in the first tray");
        ASSERT_NO_FATAL_FAILURE(startProgram());
        if (restarted) {
            ASSERT_TRUE(m_program->trayIcon()) << m_program->errorString().toStdString();
            m_program->setTray(nullptr);
            m_tray.reset();
            // Without the tray the program opens its main window, as one started without a tray.
            ASSERT_TRUE(m_program->waitFor({AccessibleRole::Frame, quitMainWindowTitle}))
                << "no main window; the program wrote:\n"
                << m_program->output().toStdString();
            m_tray = std::make_unique<TrayHost>(*s_desktop);
            ASSERT_TRUE(m_tray->start()) << m_tray->errorString().toStdString();
            m_program->setTray(m_tray.get());
            ASSERT_TRUE(m_program->trayIcon()) << m_program->errorString().toStdString() << "; the program wrote:\n"
                                               << m_program->output().toStdString();
            // The program lives in the tray again once that window is closed.
            ASSERT_TRUE(m_program->closeActiveWindow({AccessibleRole::Frame, quitMainWindowTitle}))
                << m_program->errorString().toStdString();
        }
        ASSERT_TRUE(m_program->openSettings(quitLightName)) << m_program->errorString().toStdString();
        ASSERT_TRUE(m_program->openStatusMenu()) << m_program->errorString().toStdString() << "; the program wrote:\n"
                                                 << m_program->output().toStdString();
        ASSERT_TRUE(m_program->chooseMenuItem(QStringLiteral("Quit Lumidock")))
            << m_program->errorString().toStdString();
        expectEnd();
    }
}

// Escape in the name field takes back what was typed: the window stays with the light's name, and the typed name
// never reaches the light, not even when the next Escape closes the window.
TEST_P(QuitEndToEndTest, EscapeInTheNameFieldCancelsTheTypedName)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), quitLightName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(m_program->openSettings(quitLightName)) << m_program->errorString().toStdString();
    const std::optional<AccessibleObject> field = m_program->waitForFocus({std::nullopt, QStringLiteral("Name")});
    ASSERT_TRUE(field);
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("ctrl+a")));
    for (const QString& key :
         {QStringLiteral("K"), QStringLiteral("e"), QStringLiteral("y"), QStringLiteral("space"), QStringLiteral("R"),
          QStringLiteral("i"), QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("t")}) {
        ASSERT_TRUE(m_program->input().pressKey(key));
    }
    ASSERT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("Key Right"); }, quitEndLimit))
        << "the field holds " << field->text().value_or(QString()).toStdString();

    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
    EXPECT_TRUE(waitUntil([&] { return field->text() == quitLightName; }, quitEndLimit))
        << "the field holds " << field->text().value_or(QString()).toStdString();
    EXPECT_TRUE(m_program->find({std::nullopt, QStringLiteral("Name")})) << "the first Escape closed the window";

    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Escape")));
    // The window's own name may be the program's, as the main window's is: the field tells that it closed.
    EXPECT_TRUE(m_program->waitUntilGone({std::nullopt, QStringLiteral("Name")}))
        << "the second Escape left the window open; the focus is on "
        << (m_program->accessibility().focused() ? m_program->accessibility().focused()->describe().toStdString()
                                                 : std::string("nothing"));
    waitUntil([] { return false; }, quitStaySpell);
    EXPECT_EQ(simulated(0).state(LightDocument::AccessoryInfo).value("displayName", ""),
              JsonCoding::toStdString(quitLightName));
}

INSTANTIATE_TEST_SUITE_P(Desktops, QuitEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
