#include "tests/support/setuplight/SetupWindowRig.h"

#include "securechannel/certificates/CertificateManager.h"
#include "tests/bluetooth/records/WiFiNetworks.h"
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/setup/SetupPages.h"

#include <QListWidget>
#include <QPushButton>

using namespace std::chrono_literals;

const QString SetupWindowRig::password = QStringLiteral("correct horse");

SetupWindowRig::SetupWindowRig() : SetupWindowRig(Options{}) {}

SetupWindowRig::SetupWindowRig(Options options) : m_radioToHandOver(std::make_unique<SimulatedSetupRadio>())
{
    m_radio = m_radioToHandOver.get();
    if (!m_folder.isValid()) {
        qFatal("no temporary folder for the set-up window's certificate authority");
    }
    const QString dataFolder = options.dataFolder.isEmpty() ? m_folder.path() : options.dataFolder;
    auto authority = CertificateManager::create(QStringLiteral("pki_Vantor_Vell_Rix"), dataFolder);
    if (!authority) {
        qFatal("no certificate authority for the set-up window");
    }
    m_root = authority.value()->caCertificates().rootCertificate();
    m_defaults.registerTable();
    m_helpLinks.configure(options.helpLinkBase);
    SetupWindowServices services{
        m_clock,
        m_defaults.preferences(),
        dataFolder,
        [this] { return std::unique_ptr<BluetoothRadio>(std::move(m_radioToHandOver)); },
        options.systemBus,
        m_helpLinks.links(),
        std::move(options.openBluetoothSettings),
        std::move(options.revealHiddenAccessories),
    };
    m_ownedWindow = std::make_unique<BluetoothSetupWindowController>(std::move(services));
    m_window = m_ownedWindow.get();
    QObject::connect(m_window, &BluetoothSetupWindowController::bluetoothSetupWindowControllerDidCancel, m_window,
                     [this] { ++m_endings; });
}

std::unique_ptr<BluetoothSetupWindowController> SetupWindowRig::takeWindow()
{
    return std::move(m_ownedWindow);
}

SetupWindowRig::~SetupWindowRig() = default;

SimulatedSetupLight::Options SetupWindowRig::lightOptions() const
{
    SimulatedSetupLight::Options options;
    options.expectedRoot = m_root;
    options.networkRecords = {wifiRecord(wifiNetwork("Home", 1, 0)), wifiRecord(wifiNetwork("Home", 2, 1)),
                              wifiRecord(wifiNetwork("Guest", 3, 0))};
    options.password = password;
    return options;
}

QUuid SetupWindowRig::addLight(SimulatedSetupLight::Options options)
{
    return m_radio->addLight(std::move(options)).identifier();
}

void SetupWindowRig::settle()
{
    if (!m_radio->settle()) {
        qFatal("the simulated radio does not settle");
    }
}

void SetupWindowRig::advance(std::chrono::milliseconds span)
{
    for (std::chrono::milliseconds passed{0}; passed < span; passed += 100ms) {
        m_clock.advance(100ms);
        settle();
    }
}

void SetupWindowRig::search()
{
    m_window->pages().bluetoothWay->click();
    settle();
}

void SetupWindowRig::connectLight(const QUuid& light)
{
    m_window->selectDevice(light);
    m_window->pages().ok->click();
    settle();
}

void SetupWindowRig::prepare()
{
    advance(2s);
}

void SetupWindowRig::join(const QString& ssid, const QString& password)
{
    for (const BluetoothWiFiInfo& network : m_window->wifiChoice().offeredNetworks()) {
        if (network.ssid() == ssid) {
            m_window->selectNetwork(network.identifier());
        }
    }
    m_window->setPassword(password);
    m_window->pages().ok->click();
    settle();
}
