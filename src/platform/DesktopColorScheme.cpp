#include "platform/DesktopColorScheme.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

// Long enough for a portal the bus starts on demand, short enough that a stuck one cannot hold up the launch.
constexpr int portalCallTimeoutMs = 2000;

// Subscribing through a proxy's declared signal lets the connection use a member-function pointer; the proxy adds the
// bus match rule when its signal is first connected and follows the portal's name to whichever peer owns it.
class SettingsProxy final : public QDBusAbstractInterface {
    Q_OBJECT

public:
    SettingsProxy(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(DesktopColorScheme::portalService, DesktopColorScheme::portalPath,
                                 DesktopColorScheme::settingsInterface.toLatin1().constData(), bus, parent)
    {
        // The proxy relays its signal only when it finds each parameter's type by name, and QDBusVariant has no name
        // until someone registers it; without it the subscription is silently dropped and no change ever arrives.
        qRegisterMetaType<QDBusVariant>();
    }

signals:
    void SettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);
};

QDBusMessage readCall(const QString& method)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(DesktopColorScheme::portalService, DesktopColorScheme::portalPath,
                                       DesktopColorScheme::settingsInterface, method);
    call << DesktopColorScheme::appearanceNamespace << DesktopColorScheme::colorSchemeKey;
    return call;
}

// A variant that came over the bus: a nested variant arrives as QDBusVariant, or still marshalled when the receiver
// declared no type for it.
QVariant unwrapped(QVariant value)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            if (argument.currentType() != QDBusArgument::VariantType) {
                return {};
            }
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            return value;
        }
    }
    return {};
}

} // namespace

const QString DesktopColorScheme::portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopColorScheme::portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString DesktopColorScheme::settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString DesktopColorScheme::appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString DesktopColorScheme::colorSchemeKey = QStringLiteral("color-scheme");

DesktopColorScheme::DesktopColorScheme(const QDBusConnection& sessionBus, QObject* parent)
    : QObject(parent), m_bus(sessionBus)
{
    if (!m_bus.isConnected()) {
        return;
    }
    auto* proxy = new SettingsProxy(m_bus, this);
    connect(proxy, &SettingsProxy::SettingChanged, this,
            [this](const QString& settingNamespace, const QString& key, const QDBusVariant& value) {
                settingChanged(settingNamespace, key, value.variant());
            });
    m_scheme = ask();
}

DesktopColorScheme::~DesktopColorScheme() = default;

ColorScheme DesktopColorScheme::fromPortalValue(const QVariant& value)
{
    const QVariant plain = unwrapped(value);
    bool isNumber = false;
    const uint number = plain.toUInt(&isNumber);
    if (!isNumber || plain.metaType() == QMetaType::fromType<QString>()) {
        return ColorScheme::NoPreference;
    }
    switch (number) {
    case static_cast<uint>(ColorScheme::Dark):
        return ColorScheme::Dark;
    case static_cast<uint>(ColorScheme::Light):
        return ColorScheme::Light;
    default:
        return ColorScheme::NoPreference;
    }
}

ColorScheme DesktopColorScheme::ask() const
{
    QDBusMessage reply = m_bus.call(readCall(QStringLiteral("ReadOne")), QDBus::Block, portalCallTimeoutMs);
    // A portal older than ReadOne has only Read, which wraps the value once more.
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod)) {
        reply = m_bus.call(readCall(QStringLiteral("Read")), QDBus::Block, portalCallTimeoutMs);
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return ColorScheme::NoPreference;
    }
    return fromPortalValue(reply.arguments().constFirst());
}

void DesktopColorScheme::settingChanged(const QString& settingNamespace, const QString& key, const QVariant& value)
{
    if (settingNamespace != appearanceNamespace || key != colorSchemeKey) {
        return;
    }
    const ColorScheme scheme = fromPortalValue(value);
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    emit schemeChanged(scheme);
}

#include "DesktopColorScheme.moc"
