/*
 * Shows the whole preferences pane in three configurations. PreferencesPane builds the services
 * the pane needs, stores the preferences it should show, and only then creates the pane and lays
 * it over itself. Two flags drive the differences: everyControl decides whether help links, launch
 * at login and the updater are handed over, and linked sets the stored value for linking accessory
 * controls.
 */
#include "desktop/LaunchAtLogin.h"
#include "devices/manager/DeviceManager.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"
#include "tests/support/gallery/Gallery.h"
#include "tests/support/services/TestDeviceServices.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "ui/preferences/PreferencesViewController.h"
#include "updates/SoftwareUpdater.h"

#include <memory>

namespace {

// The preferences pane as its window shows it, over services of its own: every control there, or only those that
// need nothing configured (no update feed, no help address).
class PreferencesPane final : public QWidget {
public:
    PreferencesPane(bool everyControl, bool linked)
    {
        m_services.defaults.registerTable();
        // Written over the registered defaults and before the pane exists, so the pane starts from
        // this value.
        m_services.defaults.preferences().setValue(DefaultsKey::linkAccessoryControls, linked);
        // No timer of the updater ever falls due: the clock stands still.
        m_services.defaults.preferences().setValue(DefaultsKey::automaticallyChecksForUpdates, true);
        m_manager = std::make_unique<DeviceManager>(m_services.services,
                                                    [] { return std::make_unique<FakeServiceDiscovery>(); });
        // Built in every configuration but passed to the pane only with everyControl, as is the
        // launch at login object below.
        m_updater = std::make_unique<SoftwareUpdater>(
            QStringLiteral("https://example.org/feed.xml"), QStringLiteral("512"),
            SoftwareUpdater::Services{m_services.clock, m_services.defaults.preferences(),
                                      [] { return QDateTime::currentDateTimeUtc(); },
                                      [](const QUrl&) { return false; }});
        const AutostartEntry entry(QStringLiteral("gallery"), QStringLiteral("Lumidock"), QString());
        m_launchAtLogin = std::make_unique<LaunchAtLogin>(m_services.defaults.store(), m_services.clock, entry, entry);
        if (everyControl) {
            // Has to happen before links() is called for the services below, so that they receive
            // the configured links.
            m_helpLinks.configure(ConfiguredHelpLinks::usable);
        }
        PreferencesServices services{
            testInterfaceServices(m_services, *m_manager, m_alerts, m_helpLinks.links()),
            nullptr,
            nullptr,
            {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.2")},
             {QStringLiteral("CFBundleVersion"), QStringLiteral("512")},
             {QStringLiteral("NSHumanReadableCopyright"), QStringLiteral("Copyright © 2026 The Lumidock developers")}},
            {}};
        if (everyControl) {
            // Without everyControl both pointers stay null, which is how the pane is told that
            // these services are absent.
            services.launchAtLogin = m_launchAtLogin.get();
            services.updater = m_updater.get();
        }
        m_pane = new PreferencesViewController(std::move(services), this);
        fillSample(*this, *m_pane);
    }

    // The pane follows the services: it goes first.
    ~PreferencesPane() override { delete m_pane; }

private:
    // Declared first and so destroyed last: the manager, the updater and the launch at login
    // object are all built from these services.
    TestDeviceServices m_services;
    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    std::unique_ptr<DeviceManager> m_manager;
    std::unique_ptr<SoftwareUpdater> m_updater;
    std::unique_ptr<LaunchAtLogin> m_launchAtLogin;
    // The pane is also a child of this widget. Left to the QWidget base, it would be deleted after
    // the members above were gone; deleting it in the destructor comes earlier and takes it off
    // the parent's list, so it is deleted only once.
    PreferencesViewController* m_pane = nullptr;
};

} // namespace

// The last entry keeps linked true, so it differs from the first only in what is configured.
QList<GallerySample> preferencesSamples()
{
    return {
        {QStringLiteral("preferences, linked"), [] { return std::make_unique<PreferencesPane>(true, true); }, QSize()},
        {QStringLiteral("preferences, not linked"), [] { return std::make_unique<PreferencesPane>(true, false); },
         QSize()},
        {QStringLiteral("preferences, nothing configured"),
         [] { return std::make_unique<PreferencesPane>(false, true); }, QSize()},
    };
}
