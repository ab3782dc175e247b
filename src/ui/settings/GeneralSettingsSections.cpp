/*
 * Translates between the collapsed state of a section and the boolean stored for it in the
 * preferences. Reading and writing both go through keyOf and storesVisibility, so the one inverted
 * key is handled the same way in both directions.
 */
#include "ui/settings/GeneralSettingsSections.h"

namespace {

DefaultsKey keyOf(GeneralSettingsSection section)
{
    switch (section) {
    case GeneralSettingsSection::battery:
        return DefaultsKey::batterySettingsHidden;
    case GeneralSettingsSection::remote:
        return DefaultsKey::remoteSettingsHidden;
    case GeneralSettingsSection::ledSettings:
        return DefaultsKey::ledSettingsHidden;
    case GeneralSettingsSection::advanced:
        break;
    }
    return DefaultsKey::advancedSettingsVisible;
}

// The one key that stores the opposite of the collapsed state.
bool storesVisibility(GeneralSettingsSection section)
{
    return section == GeneralSettingsSection::advanced;
}

} // namespace

bool GeneralSettingsSections::isCollapsed(GeneralSettingsSection section) const
{
    // The comparison flips the stored value for the inverted key only: a stored false gives false
    // != true, collapsed, for advanced, but false != false, expanded, for battery.
    return m_preferences.boolValue(keyOf(section)) != storesVisibility(section);
}

void GeneralSettingsSections::setCollapsed(GeneralSettingsSection section, bool collapsed) const
{
    m_preferences.setValue(keyOf(section), collapsed != storesVisibility(section));
}

std::array<bool, generalSettingsSectionCount> GeneralSettingsSections::collapsed() const
{
    std::array<bool, generalSettingsSectionCount> states{};
    for (int index = 0; index < generalSettingsSectionCount; ++index) {
        states[static_cast<std::size_t>(index)] = isCollapsed(static_cast<GeneralSettingsSection>(index));
    }
    return states;
}

void GeneralSettingsSections::observe(const QObject* context, const std::function<void()>& handler) const
{
    // The handler is not told which section changed, so it has to read the states again.
    for (int index = 0; index < generalSettingsSectionCount; ++index) {
        m_preferences.observe(keyOf(static_cast<GeneralSettingsSection>(index)), context, handler);
    }
}
