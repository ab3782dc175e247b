#include "devices/light/LightNameStore.h"

#include "foundation/config/Preferences.h"

std::optional<QString> LightNameStore::customName(const QString& internalName) const
{
    const QVariant entry = m_preferences.dictionary(DefaultsKey::customDeviceNames).value(internalName);
    if (entry.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return entry.toString();
}

void LightNameStore::setCustomName(const QString& internalName, const QString& name) const
{
    QVariantMap names = m_preferences.dictionary(DefaultsKey::customDeviceNames);
    names.insert(internalName, name);
    m_preferences.setValue(DefaultsKey::customDeviceNames, names);
}

void LightNameStore::removeCustomName(const QString& internalName) const
{
    QVariantMap names = m_preferences.dictionary(DefaultsKey::customDeviceNames);
    if (names.remove(internalName) > 0) {
        m_preferences.setValue(DefaultsKey::customDeviceNames, names);
    }
}

std::optional<QStringList> LightNameStore::hiddenIdentifiers() const
{
    return m_preferences.stringList(DefaultsKey::hiddenDeviceIdentifiers);
}

void LightNameStore::setHidden(const QString& serialNumber, bool hidden) const
{
    QStringList identifiers = hiddenIdentifiers().value_or(QStringList());
    if (hidden) {
        identifiers.append(serialNumber);
    } else {
        identifiers.removeAll(serialNumber);
    }
    identifiers.removeDuplicates();
    m_preferences.setValue(DefaultsKey::hiddenDeviceIdentifiers, identifiers);
}
