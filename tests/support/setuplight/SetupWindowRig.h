#pragma once

#include "tests/support/TestDefaultsStore.h"
#include "tests/support/setuplight/SimulatedSetupRadio.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "ui/setup/BluetoothSetupWindowController.h"

#include <QDBusConnection>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The Bluetooth set-up window as the program makes it, on a manual clock, with a simulated radio, an installation's
// certificate authority in a folder of its own and user defaults of its own; and the steps a person takes in it.
// For the window's tests and the gallery.
class SetupWindowRig final {
public:
    struct Options {
        // The system bus NetworkManager is asked on; by default one that is not connected: no network known.
        QDBusConnection systemBus = QDBusConnection(QStringLiteral("lumidock-setup-rig-no-bus"));
        std::function<void()> openBluetoothSettings = {};
        std::function<void()> revealHiddenAccessories = {};
        // The help articles' base address; none: no help button shows.
        const char* helpLinkBase = nullptr;
        // Where the installation's certificate authority is; empty: a temporary folder of the rig's own.
        QString dataFolder = {};
    };

    static const QString password;

    explicit SetupWindowRig(Options options);
    SetupWindowRig();
    ~SetupWindowRig();
    SetupWindowRig(const SetupWindowRig&) = delete;
    SetupWindowRig& operator=(const SetupWindowRig&) = delete;

    BluetoothSetupWindowController& window() { return *m_window; }
    // Hands the window to whoever shows it, as the program's status item does; the rig still drives it until that
    // owner lets it go, and its radio goes with it.
    std::unique_ptr<BluetoothSetupWindowController> takeWindow();
    SimulatedSetupRadio& radio() { return *m_radio; }
    ManualClock& clock() { return m_clock; }
    TestDefaultsStore& defaults() { return m_defaults; }
    // The window's help links, which record what they open.
    ConfiguredHelpLinks& helpLinks() { return m_helpLinks; }
    // How often the window said that the wizard ended.
    int endings() const { return m_endings; }

    // A light that trusts this installation's authority and sees "Home" on both bands (2.4 GHz first) and "Guest",
    // all secured, and joins with `password`.
    SimulatedSetupLight::Options lightOptions() const;
    // Adds the light to the radio; it advertises once the search runs.
    QUuid addLight(SimulatedSetupLight::Options options);

    // Delivers what the radio and the event loop have waiting.
    void settle();
    // Moves the clock in steps of a state poll, delivering what each step set off.
    void advance(std::chrono::milliseconds span);

    // The steps: the Bluetooth way, the light's row and Connect, the light's preparation, the network and
    // password and Connect.
    void search();
    void connectLight(const QUuid& light);
    void prepare();
    void join(const QString& ssid, const QString& password = SetupWindowRig::password);

private:
    QTemporaryDir m_folder;
    ManualClock m_clock;
    TestDefaultsStore m_defaults;
    ConfiguredHelpLinks m_helpLinks;
    std::optional<X509Certificate> m_root;
    SimulatedSetupRadio* m_radio;
    // Until the window makes its radio.
    std::unique_ptr<SimulatedSetupRadio> m_radioToHandOver;
    // Until it is handed over.
    std::unique_ptr<BluetoothSetupWindowController> m_ownedWindow;
    QPointer<BluetoothSetupWindowController> m_window;
    int m_endings = 0;
};
