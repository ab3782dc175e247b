#include "tests/e2e/DesktopProgram.h"

#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/desktop/DesktopSession.h"
#include "tests/support/desktop/TrayHost.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Until the program has started and registered with the accessibility bus, on a loaded two-core machine.
constexpr auto registerLimit = 30s;
// Until a window, a menu or a control shows, or the focus arrives, after what a person did.
constexpr auto showLimit = 10s;
// A click right after the popover closed by itself is taken as the click that closed it and opens nothing.
constexpr auto secondClickAfter = 2s;
// A key pressed before a menu opened by a click had the keyboard goes elsewhere: how long a Down waits for the menu
// before it is pressed again, and how often.
constexpr auto menuOpenTime = 3s;
constexpr int menuEntryTries = 3;
// How often the tray icon is right-clicked for its menu.
constexpr int menuClicks = 2;
// Qt's double-click time, which the program keeps on the test's desktop (it sets none).
constexpr auto doubleClickTime = 400ms;
// More than the items of any of the program's menus.
constexpr int menuLength = 10;

const QString applicationIdentifier = QStringLiteral("com.trandel.AccessoryLumidock");

QString describe(const std::optional<AccessibleObject>& object)
{
    return object ? object->describe() : QStringLiteral("nothing");
}

bool isPlainWindow(const AccessibleObject& window)
{
    const std::optional<unsigned> role = window.role();
    return role && *role != static_cast<unsigned>(AccessibleRole::PopupMenu) &&
           *role != static_cast<unsigned>(AccessibleRole::Dialog) &&
           *role != static_cast<unsigned>(AccessibleRole::Alert);
}

} // namespace

DesktopProgram::DesktopProgram(DesktopSession& desktop, TrayHost* tray, const QString& program)
    : m_desktop(desktop), m_tray(tray), m_input(std::make_unique<DesktopInput>(desktop)),
      m_client(std::make_unique<AccessibilityClient>(desktop.accessibilityBusAddress())), m_process(program)
{
}

DesktopProgram::~DesktopProgram() = default;

bool DesktopProgram::start(const QVariantMap& preferences)
{
    if (!m_client->isConnected()) {
        // The registry that left the listener unanswered is started anew, once.
        qWarning().noquote() << m_client->errorString();
        if (!m_desktop.restartRegistry()) {
            m_error = m_desktop.errorString();
            return false;
        }
        m_client = std::make_unique<AccessibilityClient>(m_desktop.accessibilityBusAddress());
    }
    if (!m_client->isConnected()) {
        m_error = m_client->errorString();
        return false;
    }
    // Installed, the program has its desktop entry, and does not offer to add one.
    const QString entries = QDir(m_process.homePath()).filePath(QStringLiteral("data/applications"));
    QDir().mkpath(entries);
    const QString shippedEntry =
        QDir(qEnvironmentVariable("LUMIDOCK_TEST_SOURCE_DIR"))
            .filePath(QStringLiteral("resources/desktop/%1.desktop").arg(applicationIdentifier));
    if (!QFile::copy(shippedEntry, QDir(entries).filePath(applicationIdentifier + QStringLiteral(".desktop")))) {
        m_error = QStringLiteral("cannot install the desktop entry %1").arg(shippedEntry);
        return false;
    }
    const auto variables = m_desktop.variables();
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable) {
        m_process.setEnvironmentValue(variable.key(), variable.value());
    }
    m_process.setEnvironmentValue(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    if (!m_process.start(preferences)) {
        m_error = m_process.errorString();
        return false;
    }
    m_application = m_client->waitForApplication(m_process.processId(), registerLimit);
    if (!m_application) {
        m_error =
            QStringLiteral("the program did not register with the accessibility bus; it wrote:\n%1").arg(output());
        return false;
    }
    return true;
}

std::optional<AccessibleObject> DesktopProgram::lightsWindow() const
{
    if (!m_application) {
        return std::nullopt;
    }
    for (const AccessibleObject& window : m_client->windows(*m_application)) {
        if (window.hasState(AccessibleState::Showing) && isPlainWindow(window)) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<AccessibleObject> DesktopProgram::openLights()
{
    std::optional<AccessibleObject> window;
    const auto shown = [&] { return (window = lightsWindow()).has_value(); };
    if (shown() || !m_tray) {
        if (!window && !waitUntil(shown, showLimit)) {
            m_error = QStringLiteral("the main window did not show");
        }
        return window;
    }
    const std::optional<QRect> icon = trayIcon();
    if (!icon) {
        return std::nullopt;
    }
    // The program says in its log when a click showed the popover.
    const auto popoversShown = [this] {
        return m_process.output().count(QStringLiteral("togglePopover(_:) Show Popover"));
    };
    for (int click = 0; click < 2 && !window; ++click) {
        const qsizetype shownBefore = popoversShown();
        if (!m_input->click(icon->center())) {
            m_error = m_desktop.errorString();
            return std::nullopt;
        }
        waitUntil(shown, click == 0 ? secondClickAfter : showLimit);
        // A click the program took, on a loaded machine slow to reach the accessibility bus, is waited for: a second
        // click would close the popover it opened.
        if (!window && popoversShown() > shownBefore) {
            waitUntil(shown, showLimit);
        }
    }
    if (!window) {
        m_error = QStringLiteral("a click on the tray icon opened no popover");
    }
    return window;
}

std::optional<QRect> DesktopProgram::trayIcon()
{
    std::optional<QRect> icon;
    if (!waitUntil([&] { return (icon = m_tray->iconGeometry(m_process.processId())).has_value(); }, showLimit)) {
        m_error = QStringLiteral("the program put no icon in the tray");
    }
    return icon;
}

bool DesktopProgram::closePopover()
{
    // The popover would take a click on the icon for the one that closes it: Escape closes it first.
    if (lightsWindow() &&
        (!m_input->pressKey(QStringLiteral("Escape")) || !waitUntil([&] { return !lightsWindow(); }, showLimit))) {
        m_error = QStringLiteral("the popover stayed open after Escape");
        return false;
    }
    return true;
}

std::optional<AccessibleObject> DesktopProgram::openStatusMenu()
{
    if (m_tray) {
        const std::optional<QRect> icon = trayIcon();
        if (!icon) {
            return std::nullopt;
        }
        // A right click while the program is still setting up its icon's menu opens nothing: it is clicked again.
        for (int click = 0; click < menuClicks; ++click) {
            if (!rightClickIcon(*icon)) {
                return std::nullopt;
            }
            if (std::optional<AccessibleObject> menu = enterMenu()) {
                return menu;
            }
        }
        return std::nullopt;
    }
    const std::optional<AccessibleObject> window = openLights();
    if (!window) {
        return std::nullopt;
    }
    const std::optional<AccessibleObject> button =
        AccessibilityClient::findBelow(*window, {AccessibleRole::PushButton, QStringLiteral("Settings")});
    if (!button || !button->doAction(QStringLiteral("Press"))) {
        m_error = QStringLiteral("no Settings button to press in %1").arg(window->describe());
        return std::nullopt;
    }
    return enterMenu();
}

bool DesktopProgram::rightClickIcon(const QRect& icon)
{
    // Qt takes a right click at the icon within the double-click time of the one before for the second half of a
    // double click, on which the icon opens no menu. A person who chose from the menu at once still right-clicks
    // again later than that.
    if (m_iconRightClicked.isValid()) {
        waitUntil([this] { return m_iconRightClicked.hasExpired(doubleClickTime.count()); }, showLimit);
    }
    // Last before the click, so that a popover that opened meanwhile is closed too.
    if (!closePopover()) {
        return false;
    }
    const bool clicked = m_input->click(icon.center(), Qt::RightButton);
    m_iconRightClicked.start();
    if (!clicked) {
        m_error = m_desktop.errorString();
    }
    return clicked;
}

std::optional<AccessibleObject> DesktopProgram::openFromStatusMenu(const QString& item, const QString& windowTitle)
{
    if (!openStatusMenu() || !chooseMenuItem(item)) {
        return std::nullopt;
    }
    std::optional<AccessibleObject> window = waitFor({AccessibleRole::Frame, windowTitle});
    if (!window) {
        m_error = QStringLiteral("the window \"%1\" did not show; the program wrote:\n%2").arg(windowTitle, output());
    }
    return window;
}

std::optional<AccessibleObject> DesktopProgram::openPreferences()
{
    return openFromStatusMenu(QStringLiteral("Preferences\u2026"), QStringLiteral("Preferences"));
}

std::optional<AccessibleObject> DesktopProgram::openSettings(const QString& light)
{
    if (!openLights()) {
        return std::nullopt;
    }
    const std::optional<AccessibleObject> button =
        waitFor({AccessibleRole::PushButton, QStringLiteral("Settings of %1").arg(light)});
    // The window runs until it is closed: the button's action is not waited for.
    if (!button || !button->startAction(QStringLiteral("Press"))) {
        m_error = QStringLiteral("no settings button for %1; the program wrote:\n%2").arg(light, output());
        return std::nullopt;
    }
    const std::optional<AccessibleObject> name = waitForFocus({std::nullopt, QStringLiteral("Name")});
    if (!name) {
        m_error = QStringLiteral("the settings window took no focus on the light's name; the focus is on %1")
                      .arg(describe(m_client->focused()));
        return std::nullopt;
    }
    return AccessibilityClient::windowOf(*name);
}

std::optional<AccessibleObject> DesktopProgram::enterMenu()
{
    // The menu opens with no item chosen and tells nobody: Down takes the focus to its first item, and with it the
    // screen reader into the menu. A Down that came too early is pressed again; one too many only chooses a later
    // item.
    for (int attempt = 0; attempt < menuEntryTries; ++attempt) {
        if (!m_input->pressKey(QStringLiteral("Down"))) {
            m_error = m_desktop.errorString();
            return std::nullopt;
        }
        std::optional<AccessibleObject> item;
        if (waitUntil(
                [&] {
                    item = m_client->focused();
                    return item && item->role() == static_cast<unsigned>(AccessibleRole::MenuItem);
                },
                menuOpenTime)) {
            return AccessibilityClient::windowOf(*item);
        }
    }
    m_error = QStringLiteral("no menu opened; the focus is on %1").arg(describe(m_client->focused()));
    return std::nullopt;
}

bool DesktopProgram::chooseMenuItem(const QString& name)
{
    for (int press = 0; press < menuLength; ++press) {
        const std::optional<AccessibleObject> focus = m_client->focused();
        if (!focus || focus->role() != static_cast<unsigned>(AccessibleRole::MenuItem)) {
            m_error = QStringLiteral("the focus left the menu for %1").arg(describe(focus));
            return false;
        }
        if (focus->name() == name) {
            if (!m_input->pressKey(QStringLiteral("Return"))) {
                m_error = m_desktop.errorString();
                return false;
            }
            return true;
        }
        // The old item's focus may be reported gone before the next one's arrives: wait for the next.
        const auto nextItem = [&] {
            const std::optional<AccessibleObject> now = m_client->focused();
            return now && !(*now == *focus);
        };
        if (!m_input->pressKey(QStringLiteral("Down")) || !waitUntil(nextItem, showLimit)) {
            m_error = QStringLiteral("Down stayed on %1").arg(focus->describe());
            return false;
        }
    }
    m_error = QStringLiteral("the menu has no %1").arg(name);
    return false;
}

bool DesktopProgram::closeActiveWindow(const AccessibilityClient::Query& window)
{
    if (!m_input->pressKey(QStringLiteral("alt+F4"))) {
        m_error = m_desktop.errorString();
        return false;
    }
    if (!waitUntilGone(window)) {
        m_error = QStringLiteral("the window stayed after Alt+F4");
        return false;
    }
    return true;
}

std::optional<AccessibleObject> DesktopProgram::find(const AccessibilityClient::Query& query) const
{
    return m_application ? m_client->find(*m_application, query) : std::nullopt;
}

std::optional<AccessibleObject> DesktopProgram::waitFor(const AccessibilityClient::Query& query) const
{
    return m_application ? m_client->waitFor(*m_application, query, showLimit) : std::nullopt;
}

bool DesktopProgram::waitUntilGone(const AccessibilityClient::Query& query) const
{
    return waitUntil([&] { return !find(query); }, showLimit);
}

std::optional<AccessibleObject> DesktopProgram::waitForFocus(const AccessibilityClient::Query& query) const
{
    std::optional<AccessibleObject> match;
    waitUntil(
        [&] {
            const std::optional<AccessibleObject> focus = m_client->focused();
            if (focus && (!query.role || focus->role() == static_cast<unsigned>(*query.role)) &&
                (!query.name || focus->name() == *query.name)) {
                match = focus;
            }
            return match.has_value();
        },
        showLimit);
    return match;
}

std::optional<AccessibleObject> DesktopProgram::waitForMenu() const
{
    std::optional<AccessibleObject> menu;
    waitUntil([&] { return (menu = m_client->shownMenu()).has_value(); }, showLimit);
    return menu;
}

QString DesktopProgram::output() const
{
    return m_process.output();
}
