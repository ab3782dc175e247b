#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The names and hidden lights the user chose, as the light objects keep them in the user defaults:
// "CustomDeviceNames", one dictionary from a light's internal name to the name the user gave it, and
// "HiddenDeviceIdentifiers", the serial numbers of the lights the user hid. Names and serial numbers come from the
// lights; here they are only keys and values inside these two stored values, never settings keys of their own, so
// they are kept as the lights announced them. Main thread only, like the store.
class LightNameStore final {
public:
    LightNameStore() = delete;

    // The stored text for the internal name; nothing when the dictionary, the entry or a text there is missing.
    static std::optional<QString> customName(const QString& internalName);
    // Stores the name, keeping every other entry; the dictionary is created when there is none.
    static void setCustomName(const QString& internalName, const QString& name);
    static void removeCustomName(const QString& internalName);

    // The stored list; nothing when none is stored.
    static std::optional<QStringList> hiddenIdentifiers();
    // Adds the serial number to the list, or removes every copy of it; the list is stored without duplicates.
    static void setHidden(const QString& serialNumber, bool hidden);
};
