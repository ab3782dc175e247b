#pragma once

#include "tests/e2e/LumidockProcess.h"
#include "tests/support/accessibility/AccessibilityClient.h"

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class DesktopInput;
class DesktopSession;
class TrayHost;

// The real program on a test's desktop, driven as a screen-reader user drives it: through its accessibility
// interface (controls found by role and name, pressed through their actions, set through their values), the keyboard
// and, for the tray icon, the mouse. With a tray host the program lives in the tray and shows its lights in the
// popover that a click on its icon opens; without one it shows them in its main window.
//
// Each window of the program adds what a person does to reach it here (openLights() for the list of lights); the
// flows inside a window find their controls with find() and waitFor().
class DesktopProgram final {
public:
    // The tray host, when there is one, is the desktop's; it outlives the program. The program is the one built
    // beside the tests, or a link to it in a folder of the test's (which holds firmware images to ship).
    DesktopProgram(DesktopSession& desktop, TrayHost* tray, const QString& program = LumidockProcess::programPath());
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    // Starts the program as installed (its desktop entry in place, so that it asks nothing at the first start),
    // with the accessibility interface on and the preferences in its settings file, and waits until its application is
    // on the accessibility bus. False (see errorString()) when it does not start or does not register.
    bool start(const QVariantMap& preferences = {});
    QString errorString() const { return m_error; }
    LumidockProcess& process() { return m_process; }
    AccessibilityClient& accessibility() { return *m_client; }
    DesktopInput& input() { return *m_input; }
    bool hasTray() const { return m_tray != nullptr; }
    // A tray host the desktop started after the program; it outlives the program.
    void setTray(TrayHost* tray) { m_tray = tray; }

    // The window that lists the lights, showing: the popover, opened by a click on the tray icon unless it is open,
    // or the main window. Nothing (see errorString()) when it does not show.
    std::optional<AccessibleObject> openLights();
    // The status item's menu, open with the focus in it: opened by a right click on the tray icon, or without a tray
    // by the Settings button of the main window. Nothing (see errorString()) when it does not open.
    std::optional<AccessibleObject> openStatusMenu();
    // The window the item of the status item's menu opens, showing. Nothing (see errorString()) when it does not show.
    std::optional<AccessibleObject> openFromStatusMenu(const QString& item, const QString& windowTitle);
    // The preferences window, showing: opened through the status item's menu.
    std::optional<AccessibleObject> openPreferences();
    // The light's settings window, opened from its row in the lights' window, with the focus on its name field.
    // Nothing (see errorString()) when it does not open so.
    std::optional<AccessibleObject> openSettings(const QString& light);

    // Takes the focus into a menu that just opened, as a person does to hear its items; the menu, or nothing (see
    // errorString()) when no menu took the focus.
    std::optional<AccessibleObject> enterMenu();
    // Chooses the item of the open menu as a keyboard user does: Down until the focus is on it, then Return. (An
    // item's accessible action would run it but leave the menu open, with its keys.) False (see errorString()) when
    // the menu has no such item.
    bool chooseMenuItem(const QString& name);
    // Closes the active window as a person does, with the window manager's Alt+F4, and waits until nothing matches
    // the query any longer.
    bool closeActiveWindow(const AccessibilityClient::Query& window);

    std::optional<AccessibleObject> find(const AccessibilityClient::Query& query) const;
    std::optional<AccessibleObject> waitFor(const AccessibilityClient::Query& query) const;
    // Waits until nothing in the program's windows matches any longer.
    bool waitUntilGone(const AccessibilityClient::Query& query) const;
    // Waits until the keyboard focus is on an object that matches.
    std::optional<AccessibleObject> waitForFocus(const AccessibilityClient::Query& query) const;
    // Waits until a pop-up menu shows; the menu.
    std::optional<AccessibleObject> waitForMenu() const;

    // What the program wrote, for failure messages.
    QString output() const;

    // Where the program's icon is in the tray, once it put one there.
    std::optional<QRect> trayIcon();

private:
    // The showing window or pop-up that holds the lights' rows.
    std::optional<AccessibleObject> lightsWindow() const;
    // Closes the popover when it shows; false (see errorString()) when it stays.
    bool closePopover();
    // Right-clicks the tray icon, as a click of its own and with no popover open to take it; false (see
    // errorString()) when the popover stays or the click cannot be made.
    bool rightClickIcon(const QRect& icon);

    DesktopSession& m_desktop;
    TrayHost* m_tray;
    std::unique_ptr<DesktopInput> m_input;
    std::unique_ptr<AccessibilityClient> m_client;
    LumidockProcess m_process;
    std::optional<AccessibleObject> m_application;
    // Since the last right click on the tray icon.
    QElapsedTimer m_iconRightClicked;
    QString m_error;
};
