#include "devices/light/LightNameStore.h"

#include "foundation/config/DefaultsKeys.h"
#include "platform/UserDefaults.h"

namespace {

QString customDeviceNamesKey()
{
    return DefaultsKeys::name(DefaultsKey::customDeviceNames);
}

QString hiddenDeviceIdentifiersKey()
{
    return DefaultsKeys::name(DefaultsKey::hiddenDeviceIdentifiers);
}

} // namespace

std::optional<QString> LightNameStore::customName(const QString& internalName)
{
    const QVariant entry = UserDefaults::standard().dictionary(customDeviceNamesKey()).value(internalName);
    if (entry.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return entry.toString();
}

void LightNameStore::setCustomName(const QString& internalName, const QString& name)
{
    QVariantMap names = UserDefaults::standard().dictionary(customDeviceNamesKey());
    names.insert(internalName, name);
    UserDefaults::standard().setValue(customDeviceNamesKey(), names);
}

void LightNameStore::removeCustomName(const QString& internalName)
{
    QVariantMap names = UserDefaults::standard().dictionary(customDeviceNamesKey());
    if (names.remove(internalName) > 0) {
        UserDefaults::standard().setValue(customDeviceNamesKey(), names);
    }
}

std::optional<QStringList> LightNameStore::hiddenIdentifiers()
{
    if (!UserDefaults::standard().value(hiddenDeviceIdentifiersKey()).isValid()) {
        return std::nullopt;
    }
    return UserDefaults::standard().stringList(hiddenDeviceIdentifiersKey());
}

void LightNameStore::setHidden(const QString& serialNumber, bool hidden)
{
    QStringList identifiers = UserDefaults::standard().stringList(hiddenDeviceIdentifiersKey());
    if (hidden) {
        identifiers.append(serialNumber);
    } else {
        identifiers.removeAll(serialNumber);
    }
    identifiers.removeDuplicates();
    UserDefaults::standard().setValue(hiddenDeviceIdentifiersKey(), identifiers);
}
