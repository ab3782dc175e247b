/*
 * Answers reads of one setting, with control over when and how the reply is sent. ReadOne and Read
 * both give up their automatic reply and pass the call message to the portal, which either queues
 * it or answers it at once. All answering goes through answer(), which looks at the message to
 * tell the two methods apart, so held and immediate questions are treated alike. The value is
 * looked up when the answer is made, not when the question came.
 */
#include "tests/support/dbus/FakeSettingsPortal.h"

#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

class FakeSettings final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakeSettings(FakeSettingsPortal* portal) : QObject(portal), m_portal(portal) {}

public slots:
    // The replies are the portal's to send, now or when it stops holding them.
    QDBusVariant ReadOne(const QString&, const QString&) { return leaveToPortal(); }
    QDBusVariant Read(const QString&, const QString&) { return leaveToPortal(); }

private:
    // With the delayed reply set, QtDBus sends nothing for the slot and the empty value returned
    // is dropped. The message is taken here because message() is valid just while the call is
    // being handled; the portal needs it later to address its reply.
    QDBusVariant leaveToPortal()
    {
        setDelayedReply(true);
        m_portal->question(message());
        return {};
    }

    FakeSettingsPortal* m_portal;
};

} // namespace

FakeSettingsPortal::FakeSettingsPortal(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    m_registered = m_bus.registerObject(kPath, new FakeSettings(this), QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(kService);
}

FakeSettingsPortal::~FakeSettingsPortal()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
}

void FakeSettingsPortal::question(const QDBusMessage& call)
{
    if (m_holdsAnswers) {
        m_heldQuestions.append(call);
        return;
    }
    answer(call);
}

void FakeSettingsPortal::releaseAnswers()
{
    m_holdsAnswers = false;
    // The list is emptied before the first answer goes out, and the questions are answered in the
    // order they came.
    for (const QDBusMessage& call : std::exchange(m_heldQuestions, {})) {
        answer(call);
    }
}

void FakeSettingsPortal::answer(const QDBusMessage& call)
{
    // Counted ahead of the checks, so refusals are included.
    ++m_answered;
    const bool readOne = call.member() == QLatin1String("ReadOne");
    const QList<QVariant> arguments = call.arguments();
    // Refused with the standard D-Bus error for a missing method, which lets a client fall back to
    // Read.
    if (readOne && !m_answersReadOne) {
        m_bus.send(call.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method \"ReadOne\"")));
        return;
    }
    // A known key without a value gets the same error as a foreign key or a wrong number of
    // arguments.
    if (arguments.size() != 2 || arguments.at(0).toString() != kAppearance ||
        arguments.at(1).toString() != kColorScheme || !m_colorScheme) {
        m_bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("Requested setting not found")));
        return;
    }
    // Read wraps the value once more than ReadOne.
    const QVariant value = readOne
                               ? QVariant::fromValue(QDBusVariant(*m_colorScheme))
                               : QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(*m_colorScheme))));
    m_bus.send(call.createReply(value));
}

void FakeSettingsPortal::announceColorScheme(const QVariant& value)
{
    // Stored before the signal is sent, so a client that reads in response gets the new value. The
    // signal wraps the value once, as ReadOne does.
    m_colorScheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    signal << kAppearance << kColorScheme << QVariant::fromValue(QDBusVariant(value));
    m_bus.send(signal);
}

#include "FakeSettingsPortal.moc"
