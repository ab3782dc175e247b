#pragma once

#include "foundation/config/Preferences.h"
#include "ui/settings/GeneralSettingsRowVisibility.h"

#include <array>
#include <functional>

class QObject;

// Whether the user collapsed each section of the general tab, kept in the user defaults for every light's window
// at once: "batterySettingsHidden", "remoteSettingsHidden" and "ledSettingsHidden" hold the collapsed state, while
// "advancedSettingsVisible" holds the opposite, so that the advanced section starts collapsed and the others
// expanded as long as nothing is stored.
class GeneralSettingsSections final {
public:
    explicit GeneralSettingsSections(Preferences preferences) : m_preferences(preferences) {}

    bool isCollapsed(GeneralSettingsSection section) const;
    void setCollapsed(GeneralSettingsSection section, bool collapsed) const;
    void toggle(GeneralSettingsSection section) const { setCollapsed(section, !isCollapsed(section)); }
    // Indexed by GeneralSettingsSection.
    std::array<bool, generalSettingsSectionCount> collapsed() const;

    // Calls the handler after every change of a section's state, from any window, while the context lives.
    void observe(const QObject* context, const std::function<void()>& handler) const;

private:
    Preferences m_preferences;
};
