#pragma once

#include "tests/support/setuplight/SetupServicesRig.h"
#include "ui/setup/BluetoothSetupWindowController.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>

// The Bluetooth set-up window as the program makes it, over a SetupServicesRig; and the steps a person takes in it.
// For the window's tests and the gallery.
class SetupWindowRig final {
public:
    struct Options : SetupServicesRig::Options {
        // Where the installation's certificate authority is; empty: a temporary folder of the rig's own.
        QString dataFolder = {};
    };

    static inline const QString& password = SetupServicesRig::password;

    explicit SetupWindowRig(Options options);
    SetupWindowRig();
    ~SetupWindowRig();
    SetupWindowRig(const SetupWindowRig&) = delete;
    SetupWindowRig& operator=(const SetupWindowRig&) = delete;

    BluetoothSetupWindowController& window() { return *m_window; }
    // Hands the window to whoever shows it, as the program's status item does; the rig still drives it until that
    // owner lets it go, and its radio goes with it.
    std::unique_ptr<BluetoothSetupWindowController> takeWindow();
    SimulatedSetupRadio& radio() { return m_services.radio(); }
    ManualClock& clock() { return m_services.clock(); }
    TestDefaultsStore& defaults() { return m_services.defaults(); }
    ConfiguredHelpLinks& helpLinks() { return m_services.helpLinks(); }
    // How often the window said that the wizard ended.
    int endings() const { return m_endings; }

    SimulatedSetupLight::Options lightOptions() const { return m_services.lightOptions(); }
    QUuid addLight(SimulatedSetupLight::Options options) { return m_services.addLight(std::move(options)); }
    void settle() { m_services.settle(); }
    void advance(std::chrono::milliseconds span) { m_services.advance(span); }

    // The steps: the Bluetooth way, the light's row and Connect, the light's preparation, the network and
    // password and Connect.
    void search();
    void connectLight(const QUuid& light);
    void prepare();
    void join(const QString& ssid, const QString& password = SetupWindowRig::password);

private:
    SetupServicesRig m_services;
    // Until it is handed over.
    std::unique_ptr<BluetoothSetupWindowController> m_ownedWindow;
    QPointer<BluetoothSetupWindowController> m_window;
    int m_endings = 0;
};
