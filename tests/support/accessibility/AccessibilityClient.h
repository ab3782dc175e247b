#pragma once

#include "tests/support/accessibility/AccessibleObject.h"
#include "tests/support/accessibility/AccessibleRole.h"

#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// What a screen reader does on the AT-SPI bus, for tests that drive a real program through its accessibility
// interface: it finds the program's application among those the registry knows, follows the keyboard focus, and
// finds controls as a person who hears the screen does, by role and name.
//
// An application lists its windows but not its pop-ups (menus, a popover): a screen reader reaches those through the
// focus, which moves into them when they open. So the client asks the registry for focus events and searches the
// application's windows and the window that holds the focus. Searches walk the tree anew each time (objects that are
// showing, and their showing children), so they see what opened since.
//
// Main thread only; the caller's event loop runs while a call waits for its answer.
class AccessibilityClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessibilityClient)

public:
    // What a search looks for; an unset field matches anything.
    struct Query {
        std::optional<AccessibleRole> role;
        std::optional<QString> name;
    };

    // Connects to the accessibility bus at the address and asks for focus events. Programs that start afterwards send
    // them from their start.
    explicit AccessibilityClient(const QString& busAddress, QObject* parent = nullptr);
    ~AccessibilityClient() override;

    // False (see errorString()) when the bus or its registry cannot be reached.
    bool isConnected() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    std::optional<AccessibleObject> waitForApplication(qint64 processId, std::chrono::milliseconds limit) const;

    // The application's windows, and the pop-up that holds the keyboard focus (found from the focused object up).
    QList<AccessibleObject> windows(const AccessibleObject& application) const;
    // The object that last took the keyboard focus, or nothing when it is no longer there.
    std::optional<AccessibleObject> focused() const;
    // The pop-up menu that last began to show, while it shows. A menu opens without the focus, which goes into it
    // only with the first key: until then it is known by its showing. Other objects that show after it (a panel
    // built as the program hears from a light) do not hide it.
    std::optional<AccessibleObject> shownMenu() const;

    // The first showing object (depth first) in the application's windows that matches.
    std::optional<AccessibleObject> find(const AccessibleObject& application, const Query& query) const;
    std::optional<AccessibleObject> waitFor(const AccessibleObject& application, const Query& query,
                                            std::chrono::milliseconds limit) const;
    // Every showing object below the root that matches.
    static QList<AccessibleObject> findAll(const AccessibleObject& root, const Query& query);
    static std::optional<AccessibleObject> findBelow(const AccessibleObject& root, const Query& query);
    // The window (or pop-up) that holds the object.
    static std::optional<AccessibleObject> windowOf(const AccessibleObject& object);

private slots:
    void stateChanged(const QDBusMessage& message);

private:
    QDBusConnection bus() const;

    QString m_connectionName;
    QString m_error;
    std::optional<AccessibleObject> m_focused;
    // Objects that began to show since shownMenu() last looked; their roles are asked only there, outside the
    // delivery of the signal.
    mutable QList<AccessibleObject> m_newlyShown;
    mutable std::optional<AccessibleObject> m_shownMenu;
};
