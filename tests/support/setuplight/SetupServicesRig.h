#pragma once

#include "tests/support/lightrig/LightRig.h"
#include "tests/support/setuplight/SimulatedSetupRadio.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "ui/setup/SetupWindowServices.h"

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What a Bluetooth set-up is made with in tests: the interface's services over a light rig (a manual clock, user
// defaults of its own, a device manager that finds nothing), a simulated radio and an installation's certificate
// authority in a folder of its own; the lights the radio offers, and the moving of time. The set-up flow's tests and
// the window's rig are built on it.
class SetupServicesRig final {
public:
    struct Options {
        // The system bus NetworkManager is asked on; by default one that is not connected: no network known.
        QDBusConnection systemBus = QDBusConnection(QStringLiteral("lumidock-setup-rig-no-bus"));
        std::function<void()> openBluetoothSettings = {};
        std::function<void()> revealHiddenAccessories = {};
        // The help articles' base address; none: no help button shows.
        const char* helpLinkBase = nullptr;
    };

    // What the rig's lights join with.
    static inline const QString password = QStringLiteral("correct horse");

    // `dataFolder` holds the installation's certificate authority; empty: a temporary folder of the rig's own.
    explicit SetupServicesRig(const QString& dataFolder = {});
    ~SetupServicesRig();
    SetupServicesRig(const SetupServicesRig&) = delete;
    SetupServicesRig& operator=(const SetupServicesRig&) = delete;

    // The services of one flow: its radio is the rig's, handed over on the first search.
    SetupWindowServices services(Options options);

    SimulatedSetupRadio& radio() { return *m_radio; }
    ManualClock& clock() { return m_lights.clock(); }
    TestDefaultsStore& defaults() { return m_lights.services().defaults; }
    // The set-up's help links, which record what they open.
    ConfiguredHelpLinks& helpLinks() { return m_helpLinks; }

    // A light that trusts this installation's authority and sees "Home" on both bands (2.4 GHz first) and "Guest",
    // all secured, and joins with `password`.
    SimulatedSetupLight::Options lightOptions() const;
    // Adds the light to the radio; it advertises once the search runs.
    QUuid addLight(SimulatedSetupLight::Options options);

    // Delivers what the radio and the event loop have waiting.
    void settle();
    // Moves the clock in steps of a state poll, delivering what each step set off.
    void advance(std::chrono::milliseconds span);

private:
    QTemporaryDir m_folder;
    QString m_dataFolder;
    LightRig m_lights{LightRig::Managers::one};
    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    std::optional<X509Certificate> m_root;
    SimulatedSetupRadio* m_radio;
    // Until the flow makes its radio.
    std::unique_ptr<SimulatedSetupRadio> m_radioToHandOver;
};
