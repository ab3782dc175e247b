#include "devices/light/LightNameStore.h"

#include "foundation/accessoryinfo/TextLimits.h"
#include "foundation/config/Preferences.h"

std::optional<QString> LightNameStore::customName(const QString& internalName) const
{
    const QVariant entry = m_preferences.dictionary(DefaultsKey::customDeviceNames).value(internalName);
    if (entry.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    // The file may hold a name saved before names were bounded, or one edited by hand.
    return entry.toString().left(TextLimits::maximumTextLength);
}

void LightNameStore::setCustomName(const QString& internalName, const QString& name) const
{
    QVariantMap names = m_preferences.dictionary(DefaultsKey::customDeviceNames);
    names.insert(internalName, name.left(TextLimits::maximumTextLength));
    m_preferences.setValue(DefaultsKey::customDeviceNames, names);
}

void LightNameStore::removeCustomName(const QString& internalName) const
{
    QVariantMap names = m_preferences.dictionary(DefaultsKey::customDeviceNames);
    // Looked up first: removing from the shared dictionary copies it whole, also when the name is not there.
    if (names.contains(internalName)) {
        names.remove(internalName);
        m_preferences.setValue(DefaultsKey::customDeviceNames, names);
    }
}

std::optional<QStringList> LightNameStore::hiddenIdentifiers() const
{
    std::optional<QStringList> identifiers = m_preferences.stringList(DefaultsKey::hiddenDeviceIdentifiers);
    if (identifiers) {
        // No serial number is longer: such an entry hides no light.
        identifiers->removeIf(
            [](const QString& serial) { return serial.size() > TextLimits::maximumSerialNumberLength; });
    }
    return identifiers;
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
