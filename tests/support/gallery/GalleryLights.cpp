/*
 * Brings up simulated lights and waits until the device manager lists them as ready. The
 * constructor completes the services, builds the manager from them, then has each light listen on
 * loopback and announces it to the manager by hand. It then advances the test clock until the
 * lights are initialised, and starts the manager.
 */
#include "tests/support/gallery/GalleryLights.h"

#include "devices/manager/DeviceManager.h"
#include "tests/support/fakediscovery/FakeServiceDiscovery.h"
#include "tests/support/timing/ClockedWait.h"

#include <algorithm>

GalleryLights::GalleryLights(const QString& product, int count,
                             const std::optional<FirmwareVersionInfo>& shippedFirmware)
{
    m_network.silent = true;
    if (shippedFirmware) {
        m_services.services.firmwareVersionReader = [shippedFirmware](const QString&) { return shippedFirmware; };
    }
    m_services.defaults.registerTable();
    m_services.services.echoClientFactory = m_network.factory();
    m_manager =
        std::make_unique<DeviceManager>(m_services.services, [] { return std::make_unique<FakeServiceDiscovery>(); });
    const std::optional<SimulatedProduct> simulated = SimulatedProduct::named(product);
    // An unknown product creates no lights.
    for (int index = 0; index < count && simulated; ++index) {
        auto light = std::make_unique<SimulatedLight>(*simulated, QStringLiteral("GALLERY%1").arg(index));
        // A light that cannot listen ends the constructor early, with the manager built but not
        // started.
        if (!light->listen(QHostAddress(QStringLiteral("127.0.0.1")))) {
            return;
        }
        NetService service(QStringLiteral("%1 %2").arg(product).arg(index + 1), QStringLiteral("_vlb._tcp."),
                           QStringLiteral("local."));
        service.setHostName(light->address().toString());
        service.setPort(light->port());
        service.setAddresses({light->address()});
        const QByteArray type = "dt=" + QByteArray::number(simulated->deviceType);
        // A TXT record entry starts with its length in one byte: a two-digit type makes "dt=" plus
        // two digits, so the byte is 5.
        service.setTxtRecordData(static_cast<char>(type.size()) + type);
        if (m_manager->bonjourBrowserDidAddService(*m_manager->bonjourBrowsers().at(1), service)) {
            m_manager->foundDevice(service)->setReachable(true);
        }
        m_lights.push_back(std::move(light));
    }
    advanceUntil(m_services.clock, [this, count] {
        const QList<LightDevice*> listed = m_manager->devices();
        return listed.size() == count &&
               std::none_of(listed.begin(), listed.end(), [](const LightDevice* l) { return l->initializing(); });
    });
    // As the program runs: the lights are controlled.
    m_manager->start();
}

// Defined here because the header only declares DeviceManager, and unique_ptr needs the complete
// type to delete it.
GalleryLights::~GalleryLights() = default;
