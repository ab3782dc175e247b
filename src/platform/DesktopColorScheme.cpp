#include "platform/DesktopColorScheme.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

// Nobody waits for the answer, so it may take as long as a portal the bus starts on demand needs; a portal that never
// answers costs one pending call until then. A portal that starts later than that is asked again when it takes its
// name.
constexpr int portalCallTimeoutMs = 60000;

const QString notFoundError = QStringLiteral("org.freedesktop.portal.Error.NotFound");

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
    auto* owner = new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(owner, &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(QStringLiteral("ReadOne")); });
    ask(QStringLiteral("ReadOne"));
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

void DesktopColorScheme::ask(const QString& method)
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(readCall(method), portalCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method, changesBefore = m_changesHeard](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                answered(method, call->reply(), changesBefore);
            });
}

void DesktopColorScheme::answered(const QString& method, const QDBusMessage& reply, quint64 changesBefore)
{
    // The portal announces every change, so once one was heard after the question went out the answer tells nothing
    // newer: sent after the change it holds the same value, sent before it, it is older. Both happen: Qt hands over a
    // reply that came before its watcher existed one event later than the signals read meanwhile.
    if (m_changesHeard != changesBefore) {
        return;
    }
    if (reply.type() == QDBusMessage::ReplyMessage) {
        take(reply.arguments().isEmpty() ? ColorScheme::NoPreference : fromPortalValue(reply.arguments().constFirst()));
        return;
    }
    // A portal older than ReadOne has only Read, which wraps the value once more.
    if (method == QLatin1String("ReadOne") && reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod)) {
        ask(QStringLiteral("Read"));
        return;
    }
    // A portal that knows no such key states no preference; no portal, or none that answered, states nothing, and
    // whatever the program follows stays.
    if (reply.errorName() == notFoundError) {
        take(ColorScheme::NoPreference);
    }
}

void DesktopColorScheme::settingChanged(const QString& settingNamespace, const QString& key, const QVariant& value)
{
    if (settingNamespace != appearanceNamespace || key != colorSchemeKey) {
        return;
    }
    ++m_changesHeard;
    take(fromPortalValue(value));
}

void DesktopColorScheme::take(ColorScheme scheme)
{
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    emit schemeChanged(scheme);
}

#include "DesktopColorScheme.moc"
