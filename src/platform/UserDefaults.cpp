#include "UserDefaults.h"

namespace {

std::unique_ptr<UserDefaults>& standardInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

}  // namespace

UserDefaults::UserDefaults(const QString& settingsFilePath, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(settingsFilePath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard()
{
    auto& instance = standardInstance();
    if (!instance) {
        qFatal("UserDefaults::standard() used before a store was installed");
    }
    return *instance;
}

void UserDefaults::setStandard(std::unique_ptr<UserDefaults> defaults)
{
    standardInstance() = std::move(defaults);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    m_registered = defaults;
}

QVariantMap UserDefaults::registeredDefaults() const
{
    return m_registered;
}

QVariant UserDefaults::value(const QString& key) const
{
    if (m_settings->contains(key)) {
        return m_settings->value(key);
    }
    return m_registered.value(key);
}

bool UserDefaults::contains(const QString& key) const
{
    return m_settings->contains(key) || m_registered.contains(key);
}

double UserDefaults::doubleValue(const QString& key) const
{
    bool ok = false;
    const double result = value(key).toDouble(&ok);
    return ok ? result : 0.0;
}

qint64 UserDefaults::integerValue(const QString& key) const
{
    const QVariant v = value(key);
    bool ok = false;
    const qint64 asInteger = v.toLongLong(&ok);
    if (ok) {
        return asInteger;
    }
    // Stored floating-point values read as integers by truncation, as the platform's integer getter does.
    const double asDouble = v.toDouble(&ok);
    return ok ? static_cast<qint64>(asDouble) : 0;
}

bool UserDefaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed().toLower();
        return text == QStringLiteral("true") || text == QStringLiteral("yes") || text.toLongLong() != 0;
    }
    return v.toBool();
}

QString UserDefaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}

QStringList UserDefaults::stringList(const QString& key) const
{
    return value(key).toStringList();
}

QVariantMap UserDefaults::dictionary(const QString& key) const
{
    return value(key).toMap();
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    emit valueChanged(key);
}

void UserDefaults::removeValue(const QString& key)
{
    m_settings->remove(key);
    emit valueChanged(key);
}

void UserDefaults::sync()
{
    m_settings->sync();
}
