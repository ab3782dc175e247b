#include "devices/manager/DeviceManager.h"
#include "tests/support/gallery/Gallery.h"
#include "tests/support/gallery/GalleryLights.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/kit/HandledInput.h"
#include "ui/settings/LightSettingsServices.h"
#include "ui/settings/SettingsTabViewController.h"

#include <memory>

namespace {

// The size the settings window opens with.
constexpr QSize windowSize(540, 620);

// The content of a light's settings window on one tab, for a light of the product that the program's device manager
// lists.
class SettingsWindowContent final : public QWidget {
public:
    SettingsWindowContent(const QString& product, DeviceSettingsTab tab) : m_lights(product, 1)
    {
        LightSettingsServices settings{m_lights.interfaceServices(), m_input};
        settings.makeTabContent = ColorSelectionViewController::colorsTabMaker();
        m_tabs = new SettingsTabViewController(settings, this);
        if (!m_lights.manager().devices().isEmpty()) {
            m_tabs->configure(*m_lights.manager().devices().first(), false);
            m_tabs->selectTab(tab);
        }
        fillSample(*this, *m_tabs);
    }

    // The tabs follow the light and the services: they go first.
    ~SettingsWindowContent() override { delete m_tabs; }

private:
    GalleryLights m_lights;
    HandledInput m_input;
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
    return samples;
}
