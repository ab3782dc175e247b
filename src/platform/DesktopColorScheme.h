#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

class QDBusMessage;

// What the desktop states of its colour scheme, with the settings portal's values.
enum class ColorScheme {
    NoPreference = 0,
    Dark = 1,
    Light = 2,
};

// The desktop's colour scheme as the freedesktop settings portal (org.freedesktop.portal.Settings) gives it: the
// key "color-scheme" of the namespace "org.freedesktop.appearance", and every later change the portal announces.
//
// The scheme is asked without waiting for the answer: at login the bus often starts the portal on its first use, and
// its answer can take seconds, which the launch must not wait for. Until an answer comes the scheme is NoPreference;
// an answer is applied whenever it comes (and announced when it changes the scheme), and the portal is asked again
// whenever its name gets an owner, so that a portal started (or restarted) after the program is heard as well. Without
// a portal, or with a value the portal does not define, the scheme stays NoPreference; a portal that knows no such key
// states NoPreference. The change signal is subscribed to before the question is sent, so that a change the desktop
// makes meanwhile is not missed; an answer to a question asked before a change was heard is older than that change and
// is dropped.
//
// Main thread only.
class DesktopColorScheme final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopColorScheme)

public:
    static const QString portalService;
    static const QString portalPath;
    static const QString settingsInterface;
    static const QString appearanceNamespace;
    static const QString colorSchemeKey;

    // Works on the given session bus (QDBusConnection::sessionBus() in the program; a private bus in tests).
    explicit DesktopColorScheme(const QDBusConnection& sessionBus, QObject* parent = nullptr);
    ~DesktopColorScheme() override;

    ColorScheme scheme() const { return m_scheme; }

    // The scheme a portal's value stands for: the value as ReadOne gives it, or as the older Read gives it (wrapped
    // in one more variant).
    static ColorScheme fromPortalValue(const QVariant& value);

signals:
    // The scheme changed: the portal answered with another than the one followed so far, or announced a change; from
    // the event loop.
    void schemeChanged(ColorScheme scheme);

private:
    void settingChanged(const QString& settingNamespace, const QString& key, const QVariant& value);
    // Sends the question with the method given (ReadOne, or the older Read), and takes the answer when it comes.
    void ask(const QString& method);
    // changesBefore: the changes heard when the question was sent.
    void answered(const QString& method, const QDBusMessage& reply, quint64 changesBefore);
    void take(ColorScheme scheme);

    QDBusConnection m_bus;
    ColorScheme m_scheme = ColorScheme::NoPreference;
    // Changes of the colour scheme the portal announced so far.
    quint64 m_changesHeard = 0;
};
