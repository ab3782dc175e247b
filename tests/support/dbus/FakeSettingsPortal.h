#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariant>

#include <optional>

// The freedesktop settings portal for tests, on a private bus: org.freedesktop.portal.Desktop with the interface
// org.freedesktop.portal.Settings, holding one setting, the appearance's "color-scheme". It answers ReadOne and the
// older Read (whose value is wrapped once more), or only Read, as a portal from before ReadOne; it announces a change
// with SettingChanged, as a desktop does when its user picks another scheme. It can hold its answers until told, as a
// portal that the bus is still starting answers seconds late.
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

    // While held, questions wait unanswered; releasing answers each of them with the value of that moment.
    void holdAnswers() { m_holdsAnswers = true; }
    void releaseAnswers();
    int heldQuestions() const { return static_cast<int>(m_heldQuestions.size()); }
    // The questions answered so far (a refusal is an answer too).
    int answeredQuestions() const { return m_answered; }

    // Called by the exported object with a question (ReadOne or Read) whose reply it left to the portal.
    void question(const QDBusMessage& call);

private:
    void answer(const QDBusMessage& call);

    QDBusConnection m_bus;
    bool m_registered = false;
    std::optional<QVariant> m_colorScheme;
    bool m_answersReadOne = true;
    bool m_holdsAnswers = false;
    QList<QDBusMessage> m_heldQuestions;
    int m_answered = 0;
};
