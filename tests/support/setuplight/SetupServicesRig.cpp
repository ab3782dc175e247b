#include "tests/support/setuplight/SetupServicesRig.h"

#include "securechannel/certificates/CertificateManager.h"
#include "tests/bluetooth/records/WiFiNetworks.h"
#include "tests/support/ui/TestInterfaceServices.h"

using namespace std::chrono_literals;

SetupServicesRig::SetupServicesRig(const QString& dataFolder)
    : m_radioToHandOver(std::make_unique<SimulatedSetupRadio>())
{
    m_radio = m_radioToHandOver.get();
    if (!m_folder.isValid()) {
        qFatal("no temporary folder for the set-up's certificate authority");
    }
    m_dataFolder = dataFolder.isEmpty() ? m_folder.path() : dataFolder;
    auto authority = CertificateManager::create(QStringLiteral("pki_Vantor_Vell_Rix"), m_dataFolder);
    if (!authority) {
        qFatal("no certificate authority for the set-up");
    }
    m_root = authority.value()->caCertificates().rootCertificate();
    defaults().registerTable();
}

SetupServicesRig::~SetupServicesRig() = default;

SetupWindowServices SetupServicesRig::services(Options options)
{
    m_helpLinks.configure(options.helpLinkBase);
    return SetupWindowServices{
        testInterfaceServices(m_lights.services(), m_lights.manager(), m_alerts, m_helpLinks.links()),
        m_dataFolder,
        [this] { return std::unique_ptr<BluetoothRadio>(std::move(m_radioToHandOver)); },
        options.systemBus,
        std::move(options.openBluetoothSettings),
        std::move(options.revealHiddenAccessories),
    };
}

SimulatedSetupLight::Options SetupServicesRig::lightOptions() const
{
    SimulatedSetupLight::Options options;
    options.expectedRoot = m_root;
    options.networkRecords = {wifiRecord(wifiNetwork("Home", 1, 0)), wifiRecord(wifiNetwork("Home", 2, 1)),
                              wifiRecord(wifiNetwork("Guest", 3, 0))};
    options.password = password;
    return options;
}

QUuid SetupServicesRig::addLight(SimulatedSetupLight::Options options)
{
    return m_radio->addLight(std::move(options)).identifier();
}

void SetupServicesRig::settle()
{
    if (!m_radio->settle()) {
        qFatal("the simulated radio does not settle");
    }
}

void SetupServicesRig::advance(std::chrono::milliseconds span)
{
    for (std::chrono::milliseconds passed{0}; passed < span; passed += 100ms) {
        clock().advance(100ms);
        settle();
    }
}
