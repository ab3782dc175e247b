#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

// The freedesktop settings portal for tests, on a private bus: org.freedesktop.portal.Desktop with the interface
// org.freedesktop.portal.Settings, holding one setting, the appearance's "color-scheme". It answers ReadOne and the
// older Read (whose value is wrapped once more), or only Read, as a portal from before ReadOne; it announces a change
// with SettingChanged, as a desktop does when its user picks another scheme.
class FakeSettingsPortal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeSettingsPortal)

public:
    // Owns the portal's name on the bus; registered() tells whether that worked.
    explicit FakeSettingsPortal(const QDBusConnection& bus, QObject* parent = nullptr);
    ~FakeSettingsPortal() override;

    bool registered() const { return m_registered; }

    // The value read from now on, without a word to anyone; none: the portal does not know the key.
    void setColorScheme(std::optional<QVariant> value) { m_colorScheme = std::move(value); }
    // The value changes, and the portal says so.
    void announceColorScheme(const QVariant& value);
    // Whether ReadOne is answered; without it the portal is one from before ReadOne.
    void setAnswersReadOne(bool answers) { m_answersReadOne = answers; }

    // Called by the exported object: the value under the namespace and key, none when the portal has no such setting.
    std::optional<QVariant> read(const QString& settingNamespace, const QString& key) const;
    bool answersReadOne() const { return m_answersReadOne; }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    std::optional<QVariant> m_colorScheme;
    bool m_answersReadOne = true;
};
