#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

// What the desktop states of its colour scheme, with the settings portal's values.
enum class ColorScheme {
    NoPreference = 0,
    Dark = 1,
    Light = 2,
};

// The desktop's colour scheme as the freedesktop settings portal (org.freedesktop.portal.Settings) gives it: the
// key "color-scheme" of the namespace "org.freedesktop.appearance", and every later change the portal announces.
//
// The scheme is asked once, when the object is made, before the program's first window shows: a window that showed
// in the wrong scheme and then changed would flash. The call is bounded, so a portal that does not answer costs the
// launch that long at most; without a portal, without the key, or with a value the portal does not define, the scheme
// is NoPreference. The change signal is subscribed to before the question is sent, so that a change the desktop
// makes meanwhile is not missed.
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
    // The desktop changed its scheme; from the event loop.
    void schemeChanged(ColorScheme scheme);

private:
    void settingChanged(const QString& settingNamespace, const QString& key, const QVariant& value);
    ColorScheme ask() const;

    QDBusConnection m_bus;
    ColorScheme m_scheme = ColorScheme::NoPreference;
};
