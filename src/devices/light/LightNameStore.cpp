#include "devices/light/LightNameStore.h"

#include "foundation/config/Preferences.h"

std::optional<QString> LightNameStore::customName(const QString& internalName)
{
    const QVariant entry = Preferences::dictionary(DefaultsKey::customDeviceNames).value(internalName);
    if (entry.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return entry.toString();
}

void LightNameStore::setCustomName(const QString& internalName, const QString& name)
{
    QVariantMap names = Preferences::dictionary(DefaultsKey::customDeviceNames);
    names.insert(internalName, name);
    Preferences::setValue(DefaultsKey::customDeviceNames, names);
}

void LightNameStore::removeCustomName(const QString& internalName)
{
    QVariantMap names = Preferences::dictionary(DefaultsKey::customDeviceNames);
    if (names.remove(internalName) > 0) {
        Preferences::setValue(DefaultsKey::customDeviceNames, names);
    }
}

std::optional<QStringList> LightNameStore::hiddenIdentifiers()
{
    return Preferences::stringList(DefaultsKey::hiddenDeviceIdentifiers);
}

void LightNameStore::setHidden(const QString& serialNumber, bool hidden)
{
    QStringList identifiers = hiddenIdentifiers().value_or(QStringList());
    if (hidden) {
        identifiers.append(serialNumber);
    } else {
        identifiers.removeAll(serialNumber);
    }
    identifiers.removeDuplicates();
    Preferences::setValue(DefaultsKey::hiddenDeviceIdentifiers, identifiers);
}
