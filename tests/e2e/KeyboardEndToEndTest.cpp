// Every window of the program driven with the keyboard alone, as a keyboard or screen-reader user drives it: each
// opens with the focus on a control of its own, Tab and Shift+Tab go round all of its controls (those the
// accessibility interface offers as focusable), each with a name and each showing on the screen that it has the
// focus, each tab page of the settings window and the scene editor included, the tab pages' stops in reading order;
// Escape and Ctrl+W close the secondary windows, and Ctrl+Q ends the program.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/accessibility/AccessibleRole.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/desktop/ScreenImage.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/ui/ReadingOrder.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

using Query = AccessibilityClient::Query;

// Until the focus moved after a key, or a window closed or opened.
constexpr auto keyboardLimit = 10s;
// More presses than any window has controls: a walk that has not come back by then goes round without its start.
constexpr int keyboardWalkLimit = 80;
// Until a stop that took the focus shows it on the screen: a repaint after the focus moved.
constexpr auto markLimit = 2s;
// Until the program has ended after Ctrl+Q.
constexpr auto quitLimit = 20s;

const QString keyboardLightName = QStringLiteral("Desk Light");
const QString keyboardStripName = QStringLiteral("Window Strip");

QString keyboardDescribe(const std::optional<AccessibleObject>& object)
{
    return object ? object->describe() : QStringLiteral("nothing");
}

QString keyboardDescribe(const QList<AccessibleObject>& objects)
{
    QStringList names;
    for (const AccessibleObject& object : objects) {
        names.append(object.describe());
    }
    return names.join(QStringLiteral(", "));
}

// The keyboard reaches a list, a table or a tab strip as a whole and moves among its items with the arrow keys: the
// object Tab must stop at for an item is its container.
std::optional<AccessibleObject> tabStopOf(const AccessibleObject& object)
{
    const std::optional<unsigned> role = object.role();
    const bool isItem = role == static_cast<unsigned>(AccessibleRole::ListItem) ||
                        role == static_cast<unsigned>(AccessibleRole::PageTab) ||
                        role == static_cast<unsigned>(AccessibleRole::TableCell);
    return isItem ? object.parent() : std::optional<AccessibleObject>(object);
}

// Every control of the window a keyboard user must reach: what shows in it, can be used and takes the focus, each
// counted as the object Tab stops at for it.
QList<AccessibleObject> keyboardControls(const AccessibleObject& window)
{
    QList<AccessibleObject> controls;
    for (const AccessibleObject& object : AccessibilityClient::findAll(window, {})) {
        if (object == window || !object.hasState(AccessibleState::Focusable) ||
            !object.hasState(AccessibleState::Sensitive)) {
            continue;
        }
        if (const std::optional<AccessibleObject> stop = tabStopOf(object); stop && !controls.contains(*stop)) {
            controls.append(*stop);
        }
    }
    return controls;
}

// A keyboard user of the program the test started, looking at the test desktop's screen: where the focus is, Tab and
// Shift+Tab round a window, the settings window opened from a row, and the keys that close a window.
class KeyboardUser final {
public:
    KeyboardUser(const std::unique_ptr<DesktopProgram>& program, const DesktopSession& desktop)
        : m_program(program), m_display(desktop.display())
    {
    }

    std::optional<AccessibleObject> focused() const { return m_program->accessibility().focused(); }

    // Presses the key (xdotool's name of it) again and again, from the focus, until the focus comes back there; the
    // objects the focus went to, the start last. A failure when a press leaves the focus where it was or takes it out
    // of the window, or when the focus does not come back. Given the stops in the order the walk takes them (known
    // from a walk the other way), each is also looked at before the press that brings the focus and after: the stops
    // whose look on the screen the focus did not change go to `unmarked`.
    ::testing::AssertionResult walk(const AccessibleObject& window, const QString& key,
                                    QList<AccessibleObject>& visited, const QList<AccessibleObject>& ahead = {},
                                    QStringList* unmarked = nullptr) const
    {
        visited.clear();
        const std::optional<AccessibleObject> start = focused();
        if (!start) {
            return ::testing::AssertionFailure() << "nothing has the focus";
        }
        AccessibleObject previous = *start;
        for (int press = 0; press < keyboardWalkLimit; ++press) {
            const std::optional<AccessibleObject> next =
                press < ahead.size() ? std::optional<AccessibleObject>(ahead.at(press)) : std::nullopt;
            const std::optional<Look> unfocused = next ? looks(*next) : std::nullopt;
            // Where the mark of the stop the focus leaves lies, which may be inside the next stop (a strip and its
            // favourites): what changes there says nothing of the next.
            const QRect left = next ? previous.screenExtents().value_or(QRect()).adjusted(-3, -3, 3, 3) : QRect();
            if (!m_program->input().pressKey(key)) {
                return ::testing::AssertionFailure() << "xdotool could not press " << key.toStdString();
            }
            std::optional<AccessibleObject> now;
            if (!waitUntil([&] { return (now = focused()) && !(*now == previous); }, keyboardLimit)) {
                return ::testing::AssertionFailure()
                       << key.toStdString() << " left the focus on " << previous.describe().toStdString() << " after "
                       << keyboardDescribe(visited).toStdString();
            }
            if (!(AccessibilityClient::windowOf(*now) == window)) {
                return ::testing::AssertionFailure()
                       << key.toStdString() << " took the focus out of the window to " << now->describe().toStdString();
            }
            visited.append(*now);
            if (unmarked != nullptr && next && *now == *next && !showsFocus(*now, unfocused, left)) {
                unmarked->append(now->describe());
            }
            if (*now == *start) {
                return ::testing::AssertionSuccess();
            }
            previous = *now;
        }
        return ::testing::AssertionFailure()
               << key.toStdString() << " did not come back to " << start->describe().toStdString() << ": "
               << keyboardDescribe(visited).toStdString();
    }

    // Tab from the focus all the way round the window, then Shift+Tab all the way back: each reaches every control,
    // and on the way back each stop shows that it has the focus.
    void expectWalksRound(const AccessibleObject& window) const
    {
        const QList<AccessibleObject> controls = keyboardControls(window);
        ASSERT_FALSE(controls.isEmpty()) << window.describe().toStdString();
        QList<AccessibleObject> back;
        for (const QString& key : {QStringLiteral("Tab"), QStringLiteral("shift+Tab")}) {
            SCOPED_TRACE(key.toStdString());
            QList<AccessibleObject> visited;
            QStringList unmarked;
            ASSERT_TRUE(walk(window, key, visited, back, &unmarked));
            EXPECT_TRUE(unmarked.isEmpty())
                << key.toStdString()
                << " stopped at stops that show no focus: " << unmarked.join(QStringLiteral(", ")).toStdString();
            // Shift+Tab takes Tab's way backwards and ends where it started.
            back = visited.first(visited.size() - 1);
            std::reverse(back.begin(), back.end());
            back.append(visited.last());
            QList<AccessibleObject> reached;
            for (const AccessibleObject& object : visited) {
                // A screen reader says what each stop is as the focus comes to it.
                EXPECT_FALSE(object.name().value_or(QString()).trimmed().isEmpty())
                    << key.toStdString() << " stopped at an unnamed " << object.describe().toStdString();
                if (const std::optional<AccessibleObject> stop = tabStopOf(object)) {
                    reached.append(*stop);
                }
            }
            for (const AccessibleObject& control : controls) {
                EXPECT_TRUE(reached.contains(control)) << control.describe().toStdString() << " not reached; went "
                                                       << keyboardDescribe(visited).toStdString();
            }
        }
    }

    // Tab from the focus all the way round the window: the stops of the tab page shown (from the one after the tab
    // strip to the one before it) come in reading order, top to bottom and left to right, a column at a time.
    void expectTabPageInReadingOrder(const AccessibleObject& window) const
    {
        QList<AccessibleObject> visited;
        ASSERT_TRUE(walk(window, QStringLiteral("Tab"), visited));
        const auto isTabStrip = [](const AccessibleObject& object) {
            const auto isTab = [](const AccessibleObject& each) {
                return each.role() == static_cast<unsigned>(AccessibleRole::PageTab);
            };
            const QList<AccessibleObject> children = object.children();
            return isTab(object) || std::any_of(children.cbegin(), children.cend(), isTab);
        };
        const auto strip = std::find_if(visited.cbegin(), visited.cend(), isTabStrip);
        ASSERT_NE(strip, visited.cend()) << "Tab never reached the tab strip: "
                                         << keyboardDescribe(visited).toStdString();
        QList<AccessibleObject> page;
        const qsizetype stripAt = std::distance(visited.cbegin(), strip);
        for (qsizetype step = 1; step < visited.size(); ++step) {
            const AccessibleObject& stop = visited.at((stripAt + step) % visited.size());
            if (isTabStrip(stop)) {
                break;
            }
            page.append(stop);
        }
        ASSERT_GE(page.size(), 2) << keyboardDescribe(visited).toStdString();
        QStringList faults;
        int rightmost = std::numeric_limits<int>::min();
        for (qsizetype index = 1; index < page.size(); ++index) {
            const QRect before = page.at(index - 1).screenExtents().value_or(QRect());
            const QRect next = page.at(index).screenExtents().value_or(QRect());
            rightmost = std::max(rightmost, before.right());
            // A control's own parts (a colour picker's buttons) follow it, wherever they sit in it.
            const bool part = page.at(index).parent() == page.at(index - 1);
            if (!part && !ReadingOrder::follows(before, next, rightmost)) {
                faults.append(page.at(index).describe() + QStringLiteral(" after ") + page.at(index - 1).describe());
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << "out of reading order: " << faults.join(QStringLiteral("; ")).toStdString()
                                      << "; Tab goes: " << keyboardDescribe(page).toStdString();
    }

    // Waits until the focus is on an object of the name, then gives its window.
    std::optional<AccessibleObject> windowWithFocusOn(const QString& name) const
    {
        const std::optional<AccessibleObject> focus = m_program->waitForFocus({std::nullopt, name});
        return focus ? AccessibilityClient::windowOf(*focus) : std::nullopt;
    }

    // The light's settings window, opened from its row; it takes the focus on its name field.
    std::optional<AccessibleObject> openSettings(const QString& light) const
    {
        std::optional<AccessibleObject> window = m_program->openSettings(light);
        if (!window) {
            ADD_FAILURE() << m_program->errorString().toStdString();
        }
        return window;
    }

    // Presses the key in the active window and waits until the window is gone.
    ::testing::AssertionResult closesWith(const AccessibleObject& window, const QString& key) const
    {
        const QString title = window.name().value_or(QString());
        if (!m_program->input().pressKey(key)) {
            return ::testing::AssertionFailure() << "xdotool could not press " << key.toStdString();
        }
        if (!m_program->waitUntilGone({std::nullopt, title})) {
            return ::testing::AssertionFailure()
                   << "\"" << title.toStdString() << "\" stayed open after " << key.toStdString();
        }
        return ::testing::AssertionSuccess();
    }

private:
    // What the screen shows of an object, and where.
    struct Look {
        QRect area;
        QImage image;
    };

    // What the screen shows of the object; nothing when it has no place on the screen.
    std::optional<Look> looks(const AccessibleObject& object) const
    {
        const std::optional<QRect> extents = object.screenExtents();
        const std::optional<QImage> image =
            extents && !extents->isEmpty() ? ScreenImage::grab(m_display, *extents) : std::nullopt;
        return image ? std::optional<Look>(Look{QRect(extents->topLeft(), image->size()), *image}) : std::nullopt;
    }

    // Whether the two looks differ outside the area left out.
    static bool differ(const Look& first, const Look& second, const QRect& leftOut)
    {
        if (first.area != second.area) {
            return true;
        }
        for (int y = 0; y < first.image.height(); ++y) {
            for (int x = 0; x < first.image.width(); ++x) {
                if (!leftOut.contains(first.area.topLeft() + QPoint(x, y)) &&
                    first.image.pixel(x, y) != second.image.pixel(x, y)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether the object that took the focus comes to look otherwise than it did without it, outside the area of the
    // stop the focus left. Its own rectangle only: the mark of that stop may lie just beside it, or inside it.
    bool showsFocus(const AccessibleObject& object, const std::optional<Look>& unfocused, const QRect& left) const
    {
        return unfocused && waitUntil(
                                [&] {
                                    const std::optional<Look> focused = looks(object);
                                    return focused && differ(*focused, *unfocused, left);
                                },
                                markLimit);
    }

    const std::unique_ptr<DesktopProgram>& m_program;
    const QString m_display;
};

// The lights' window (the popover with a tray, else the main window) and the program's end.
class KeyboardEndToEndTest : public DesktopEndToEndTest {
protected:
    KeyboardUser m_keyboard{m_program, *s_desktop};
};

TEST_P(KeyboardEndToEndTest, TabGoesRoundTheLightsWindow)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), keyboardLightName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<AccessibleObject> window = m_program->openLights();
    ASSERT_TRUE(window) << m_program->errorString().toStdString();
    // The keyboard starts on the light's power switch.
    ASSERT_TRUE(
        m_program->waitForFocus({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(keyboardLightName)}))
        << "the focus is on " << keyboardDescribe(m_keyboard.focused()).toStdString();
    m_keyboard.expectWalksRound(*window);
}

TEST_P(KeyboardEndToEndTest, CtrlQEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<AccessibleObject> window = m_program->openLights();
    ASSERT_TRUE(window) << m_program->errorString().toStdString();
    // A person presses the key in the window once it has the keyboard; shown is not yet that, under load.
    ASSERT_TRUE(waitUntil([&] { return window->hasState(AccessibleState::Active); }, keyboardLimit))
        << "the lights' window never became the active one";
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(waitUntil([&] { return !m_program->process().isRunning(); }, quitLimit))
        << "the program still runs; it wrote:\n"
        << m_program->output().toStdString();
    EXPECT_EQ(m_program->process().exitCode(), 0) << "the program wrote:\n" << m_program->output().toStdString();
    m_program.reset();
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeyboardEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

// The secondary windows, which are the same with and without a tray: opened from the main window.
using WindowKeyboardEndToEndTest = KeyboardEndToEndTest;

TEST_P(WindowKeyboardEndToEndTest, TheSettingsOfALightWithoutScenesCloseWithEscape)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), keyboardLightName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<AccessibleObject> window = m_keyboard.openSettings(keyboardLightName);
    ASSERT_TRUE(window);
    m_keyboard.expectWalksRound(*window);
    // The advanced section open too: its network address and its hide switch are reached as well.
    const std::optional<AccessibleObject> advanced =
        AccessibilityClient::findBelow(*window, {AccessibleRole::CheckBox, QStringLiteral("Advanced")});
    ASSERT_TRUE(advanced && advanced->doAction(QStringLiteral("Toggle")));
    ASSERT_TRUE(m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Hide this light")}));
    m_keyboard.expectWalksRound(*window);
    EXPECT_TRUE(m_keyboard.closesWith(*window, QStringLiteral("Escape")));
}

TEST_P(WindowKeyboardEndToEndTest, EachTabOfAStripsSettingsAndTheSceneEditorCloseWithCtrlW)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), keyboardStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<AccessibleObject> window = m_keyboard.openSettings(keyboardStripName);
    ASSERT_TRUE(window);
    {
        SCOPED_TRACE("General");
        m_keyboard.expectWalksRound(*window);
    }
    // Each further tab chosen from the strip, as a screen reader chooses it, once a control of its own shows; the
    // focus goes along into the tab.
    const QList<std::pair<QString, Query>> tabs{
        {QStringLiteral("Colors"), {AccessibleRole::Slider, QStringLiteral("Brightness")}},
        {QStringLiteral("Scenes"), {AccessibleRole::ListItem, QStringLiteral("Flow")}},
    };
    for (const auto& [tab, control] : tabs) {
        SCOPED_TRACE(tab.toStdString());
        const std::optional<AccessibleObject> page =
            AccessibilityClient::findBelow(*window, {AccessibleRole::PageTab, tab});
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->doAction(QStringLiteral("Press")));
        ASSERT_TRUE(m_program->waitFor(control)) << "the tab showed nothing of its own";
        m_keyboard.expectWalksRound(*window);
        m_keyboard.expectTabPageInReadingOrder(*window);
    }
    // The scene editor of a chosen scene, with its parameters.
    const std::optional<AccessibleObject> scene =
        AccessibilityClient::findBelow(*window, {AccessibleRole::ListItem, QStringLiteral("Flow")});
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->doAction(QStringLiteral("Toggle")));
    ASSERT_TRUE(m_program->waitFor({AccessibleRole::Slider, QStringLiteral("Speed")}))
        << "the scene's editors did not show";
    {
        SCOPED_TRACE("scene editor");
        m_keyboard.expectWalksRound(*window);
        // The list and its buttons, then the editors from the top, Activate at the bottom right last.
        m_keyboard.expectTabPageInReadingOrder(*window);
    }
    EXPECT_TRUE(m_keyboard.closesWith(*window, QStringLiteral("ctrl+w")));
}

TEST_P(WindowKeyboardEndToEndTest, PreferencesCloseWithEscapeAndWithCtrlW)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    for (const QString& key : {QStringLiteral("Escape"), QStringLiteral("ctrl+w")}) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(m_program->openPreferences()) << m_program->errorString().toStdString();
        const std::optional<AccessibleObject> window =
            m_keyboard.windowWithFocusOn(QStringLiteral("Open Lumidock at login"));
        ASSERT_TRUE(window) << "the focus is on " << keyboardDescribe(m_keyboard.focused()).toStdString();
        m_keyboard.expectWalksRound(*window);
        EXPECT_TRUE(m_keyboard.closesWith(*window, key));
    }
}

TEST_P(WindowKeyboardEndToEndTest, AddAccessoryOnEachPageItReachesAndCloseWithEscape)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(m_program->openFromStatusMenu(QStringLiteral("Add Accessory\u2026"), QStringLiteral("Add Accessory")))
        << m_program->errorString().toStdString();
    const std::optional<AccessibleObject> window = m_keyboard.windowWithFocusOn(QStringLiteral("Bluetooth"));
    ASSERT_TRUE(window) << "the focus is on " << keyboardDescribe(m_keyboard.focused()).toStdString();
    {
        SCOPED_TRACE("intro");
        m_keyboard.expectWalksRound(*window);
    }
    // The way over Wi-Fi, taken with the keyboard: its page can be left with Cancel.
    ASSERT_TRUE(m_program->waitForFocus({AccessibleRole::PushButton, QStringLiteral("Bluetooth")}));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Tab")));
    ASSERT_TRUE(m_program->waitForFocus({AccessibleRole::PushButton, QStringLiteral("Wi-Fi")}));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("space")));
    const std::optional<AccessibleObject> cancel =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Cancel")});
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(waitUntil([&] { return cancel->hasState(AccessibleState::Sensitive); }, keyboardLimit))
        << "Cancel is disabled on the page about pairing over Wi-Fi";
    {
        SCOPED_TRACE("Wi-Fi pairing");
        m_keyboard.expectWalksRound(*window);
    }
    // Back, and the way over Bluetooth: without an adapter its page says so.
    const std::optional<AccessibleObject> back = m_program->find({AccessibleRole::PushButton, QStringLiteral("Back")});
    ASSERT_TRUE(back && back->doAction(QStringLiteral("Press")));
    const std::optional<AccessibleObject> bluetooth =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Bluetooth")});
    ASSERT_TRUE(bluetooth && bluetooth->doAction(QStringLiteral("Press")));
    ASSERT_TRUE(m_program->waitFor({std::nullopt, QStringLiteral("Bluetooth unavailable.")}));
    {
        SCOPED_TRACE("Bluetooth unavailable");
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<AccessibleObject> focus = m_keyboard.focused();
                return focus && AccessibilityClient::windowOf(*focus) == *window;
            },
            keyboardLimit))
            << "the focus left the window for " << keyboardDescribe(m_keyboard.focused()).toStdString();
        m_keyboard.expectWalksRound(*window);
    }
    EXPECT_TRUE(m_keyboard.closesWith(*window, QStringLiteral("Escape")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowKeyboardEndToEndTest, ::testing::Values(DesktopKind::MainWindow),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
