#pragma once

#include "foundation/config/Preferences.h"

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
    explicit LightNameStore(Preferences preferences) : m_preferences(preferences) {}

    // The stored text for the internal name; nothing when the dictionary, the entry or a text there is missing.
    std::optional<QString> customName(const QString& internalName) const;
    // Stores the name, keeping every other entry; the dictionary is created when there is none.
    void setCustomName(const QString& internalName, const QString& name) const;
    void removeCustomName(const QString& internalName) const;

    // The stored list; nothing when none is stored.
    std::optional<QStringList> hiddenIdentifiers() const;
    // Adds the serial number to the list, or removes every copy of it; the list is stored without duplicates.
    void setHidden(const QString& serialNumber, bool hidden) const;

private:
    Preferences m_preferences;
};
