#include "tests/support/dbus/FakeSettingsPortal.h"

#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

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
    QDBusVariant ReadOne(const QString& settingNamespace, const QString& key)
    {
        if (!m_portal->answersReadOne()) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method \"ReadOne\""));
            return {};
        }
        return answer(settingNamespace, key, false);
    }
    QDBusVariant Read(const QString& settingNamespace, const QString& key)
    {
        return answer(settingNamespace, key, true);
    }

private:
    QDBusVariant answer(const QString& settingNamespace, const QString& key, bool wrappedTwice)
    {
        const std::optional<QVariant> value = m_portal->read(settingNamespace, key);
        if (!value) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return wrappedTwice ? QDBusVariant(QVariant::fromValue(QDBusVariant(*value))) : QDBusVariant(*value);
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

std::optional<QVariant> FakeSettingsPortal::read(const QString& settingNamespace, const QString& key) const
{
    if (settingNamespace != kAppearance || key != kColorScheme) {
        return std::nullopt;
    }
    return m_colorScheme;
}

void FakeSettingsPortal::announceColorScheme(const QVariant& value)
{
    m_colorScheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    signal << kAppearance << kColorScheme << QVariant::fromValue(QDBusVariant(value));
    m_bus.send(signal);
}

#include "FakeSettingsPortal.moc"
