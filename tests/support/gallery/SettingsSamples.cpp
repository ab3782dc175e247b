#include "devices/manager/DeviceManager.h"
#include "tests/support/gallery/Gallery.h"
#include "tests/support/gallery/GalleryLights.h"
#include "tests/support/interfacerig/RecordingFirmwareUpdateFlow.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/colors/FavoriteColorStrip.h"
#include "ui/favorites/FavoriteActionView.h"
#include "ui/favorites/FavoriteCollectionView.h"
#include "ui/favorites/FavoriteCollectionViewItem.h"
#include "ui/kit/HandledInput.h"
#include "ui/settings/DeviceSettingsTabSlot.h"
#include "ui/settings/GeneralDeviceSettingsViewController.h"
#include "ui/settings/LightSettingsServices.h"
#include "ui/settings/SettingsTabViewController.h"

#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The size the settings window opens with.
constexpr QSize windowSize(540, 620);

// Which control of the tabs has the keyboard's focus; none for a sample without.
using FocusedControl = std::function<QWidget*(const SettingsTabViewController&)>;

QWidget* identifyButton(const SettingsTabViewController& tabs)
{
    return tabs.generalViewController()->widgets().identifyButton;
}

QWidget* firstFavoriteColor(const SettingsTabViewController& tabs)
{
    const auto* colours = qobject_cast<ColorSelectionViewController*>(tabs.colorsViewController()->controller());
    FavoriteCollectionViewItem* item =
        colours != nullptr ? colours->favoriteColors()->favoriteColorsCollectionView()->item(0) : nullptr;
    return item != nullptr ? item->favoriteActionView() : nullptr;
}

// The content of a light's settings window on one tab, for a light of the product that the program's device manager
// lists; with the focus on a control of it, as Tab leaves it.
class SettingsWindowContent final : public QWidget {
public:
    SettingsWindowContent(const QString& product, DeviceSettingsTab tab, const FocusedControl& focused = {},
                          const std::optional<FirmwareVersionInfo>& shippedFirmware = std::nullopt)
        : m_lights(product, 1, shippedFirmware)
    {
        LightSettingsServices settings{m_lights.interfaceServices(), m_input, m_firmwareUpdates};
        settings.makeTabContent = ColorSelectionViewController::colorsTabMaker();
        m_tabs = new SettingsTabViewController(settings, this);
        if (!m_lights.manager().devices().isEmpty()) {
            m_tabs->configure(*m_lights.manager().devices().first(), false);
            m_tabs->selectTab(tab);
        }
        fillSample(*this, *m_tabs);
        if (QWidget* control = focused ? focused(*m_tabs) : nullptr) {
            control->setFocus(Qt::TabFocusReason);
        }
    }

    // The tabs follow the light and the services: they go first.
    ~SettingsWindowContent() override { delete m_tabs; }

private:
    GalleryLights m_lights;
    HandledInput m_input;
    RecordingFirmwareUpdateFlow m_firmwareUpdates;
    SettingsTabViewController* m_tabs = nullptr;
};

} // namespace

QList<GallerySample> settingsSamples()
{
    QList<GallerySample> samples;
    const struct {
        const char* name;
        const char* product;
        DeviceSettingsTab tab;
    } windows[] = {
        {"general tab of a key light", "Vantor", DeviceSettingsTab::General},
        {"general tab of a ring light with battery", "Halvo Vell", DeviceSettingsTab::General},
        {"general tab of a strip", "Strano", DeviceSettingsTab::General},
        {"colours tab of a strip", "Strano", DeviceSettingsTab::Colors},
    };
    for (const auto& window : windows) {
        samples.append({QStringLiteral("settings window, %1").arg(QLatin1String(window.name)),
                        [product = QString::fromLatin1(window.product), tab = window.tab] {
                            return std::make_unique<SettingsWindowContent>(product, tab);
                        },
                        windowSize});
    }
    // The keyboard's focus on a button beside a field and on a favourite of the colours tab's strip.
    const struct {
        const char* name;
        const char* product;
        DeviceSettingsTab tab;
        QWidget* (*focused)(const SettingsTabViewController&);
    } focusedControls[] = {
        {"Identify", "Vantor", DeviceSettingsTab::General, &identifyButton},
        {"a favourite colour", "Strano", DeviceSettingsTab::Colors, &firstFavoriteColor},
    };
    for (const auto& control : focusedControls) {
        samples.append({QStringLiteral("settings window, focus mark on %1").arg(QLatin1String(control.name)),
                        [product = QString::fromLatin1(control.product), tab = control.tab, focused = control.focused] {
                            return std::make_unique<SettingsWindowContent>(product, tab, focused);
                        },
                        windowSize, true});
    }
    // A newer image than the light's among the program's: the offer's text and its buttons, inside the window.
    samples.append({QStringLiteral("settings window, general tab of a key light offered firmware"),
                    [] {
                        return std::make_unique<SettingsWindowContent>(
                            QStringLiteral("Vantor"), DeviceSettingsTab::General, FocusedControl(),
                            FirmwareVersionInfo{QStringLiteral("1.0.4"), 230});
                    },
                    windowSize});
    return samples;
}
